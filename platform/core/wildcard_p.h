// The '*' / '?' matching of file names, private to the file layer. Each system
// passes how it compares two characters (exactly on Linux, without regard to case on
// Windows).
#pragma once

namespace plat::detail {

// Iterative, with backtracking to the last star.
template <typename Char, typename Same>
bool WildcardMatch(const Char* pattern, const Char* name, Same same)
{
    const Char* star = nullptr;
    const Char* resume = nullptr;
    while (*name) {
        if (*pattern == Char('?') || (*pattern != Char('*') && same(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (*pattern == Char('*')) {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == Char('*'))
        ++pattern;
    return *pattern == 0;
}

} // namespace plat::detail
