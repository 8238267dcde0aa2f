/*
 * Builds and reads the "_<n>" numbering of file names. Numbered puts a number before the
 * extension, Unnumbered takes one of the range off again, CopyNumber tells which copy of a plain
 * name a bare name is, and FreeNumber tries Numbered names in order until one is free. All of them
 * go through ExtensionAt and RangeNumber, so they agree on where the extension starts and which
 * digits count.
 */
#include "handoff/Names.h"

#include "platform/core/paths.h"

#include <string>

namespace handoff {
namespace {

bool StartsWith(const AnsiString& text, const AnsiString& head)
{
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// A name that is `head` or begins with `head` and a dot.
bool IsOrBegins(const AnsiString& name, const AnsiString& head)
{
    return StartsWith(name, head) && (name.size() == head.size() || name[head.size()] == '.');
}

// Where the extension of the file-name part begins (its end when it has none).
std::size_t ExtensionAt(const AnsiString& name)
{
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 starts the name rather than an extension, so ".txt" counts as having
    // none.
    return dot == AnsiString::npos || dot == 0 ? name.size() : dot;
}

// The number the digits give when they are one of the range, 0 otherwise.
int RangeNumber(const AnsiString& digits)
{
    // Five digits at most keeps stoi within int; "007" and "1" give 0.
    if (digits.empty() || digits[0] == '0' || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != AnsiString::npos)
        return 0;
    const int n = std::stoi(digits);
    return n >= 2 && n <= kHighestNumber ? n : 0;
}

} // namespace

AnsiString Numbered(const AnsiString& path, int n)
{
    if (n == 1) return path;
    const AnsiString name = plat::ExtractFileName(path);
    const std::size_t dot = ExtensionAt(name);
    return plat::ExtractFilePath(path) + name.substr(0, dot) + "_" + std::to_string(n) +
           name.substr(dot);
}

AnsiString Unnumbered(const AnsiString& path, int& n)
{
    n = 1;
    const AnsiString name = plat::ExtractFileName(path);
    const std::size_t dot = ExtensionAt(name);
    const std::size_t underscore = name.rfind('_', dot == 0 ? 0 : dot - 1);
    // "_3.txt" (underscore first) and "Inventur_.txt" (no digits) stay unnumbered.
    if (underscore == AnsiString::npos || underscore == 0 || underscore + 1 >= dot) return path;
    // "Inventur_3.txt": dot 10, underscore 8, digits "3", so n = 3 and "Inventur.txt".
    const int number = RangeNumber(name.substr(underscore + 1, dot - underscore - 1));
    if (number == 0) return path;
    n = number;
    return plat::ExtractFilePath(path) + name.substr(0, underscore) + name.substr(dot);
}

int CopyNumber(const AnsiString& name, const AnsiString& plainName)
{
    if (plainName.empty()) return 0;
    if (IsOrBegins(name, plainName)) return 1;
    const std::size_t dot = ExtensionAt(plainName);
    const AnsiString stem = plainName.substr(0, dot) + "_", extension = plainName.substr(dot);
    if (!StartsWith(name, stem)) return 0;
    std::size_t end = stem.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    const int n = RangeNumber(name.substr(stem.size(), end - stem.size()));
    // For "~Inventur_2.txt.3.uebergabe" and "~Inventur.txt": stem "~Inventur_", digits "2", rest
    // ".txt.3.uebergabe" begins with ".txt", so 2.
    return n != 0 && IsOrBegins(name.substr(end), extension) ? n : 0;
}

int FreeNumber(const AnsiString& base, int from,
               const std::function<bool(const AnsiString&)>& taken, int highest)
{
    // Gives 0 when every name from `from` to `highest` is taken.
    for (int n = from < 1 ? 1 : from; n <= highest; ++n)
        if (!taken(Numbered(base, n))) return n;
    return 0;
}

} // namespace handoff
