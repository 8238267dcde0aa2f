// A UTF-8 byte order mark at the very start of a file (a spreadsheet's "CSV UTF-8"
// export begins with one, and so do some tools' record files) is not part of the
// first key. In the master list it stays in the bytes written.
#pragma once

#include <cstddef>
#include <string_view>

namespace merge {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// How many bytes of the first line's key (its first keyLength bytes) are the mark:
// its length when the key begins with it, else 0.
inline std::size_t ByteOrderMarkBefore(std::string_view firstLine, std::size_t keyLength)
{
    return keyLength >= kUtf8Mark.size() && firstLine.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
}

} // namespace merge
