// What the grammar of a file (regfile.cpp) and its text encodings (regtext.cpp) both
// need. Private to the store.
#pragma once

#include <string_view>

#include "platform/regstore/regvalues.h"

namespace plat::regfile {

inline bool ValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < s.size()) {
        if (!regvalue::NextCodePoint(s, i, cp)) return false;
    }
    return true;
}

// Blanks (and CRs) at a line's end.
inline std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

inline std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

} // namespace plat::regfile
