// What every registry store shares about values and names: the value types, the
// stored bytes of REG_SZ and REG_DWORD, and how names and key paths compare. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::regvalue {

// Registry value types.
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// Strict UTF-8 decoding of one code point at s[i]; advances i. False on a
// malformed sequence, an overlong form, a surrogate or a value above U+10FFFF.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp);

// The upper-case letter the registry compares a letter as: the Latin, Greek and
// Cyrillic alphabets fold, every other character stays.
char32_t FoldUpper(char32_t c);

// Case-insensitive comparison of names (UTF-8), as the registry compares them.
bool NamesEqual(std::string_view a, std::string_view b);

// Normalises a key path given to the registry: a leading and a trailing backslash
// are dropped. Empty optional for a path with an empty component.
std::optional<std::string> NormalizeKeyPath(std::string_view path);

// The bytes of a stored REG_SZ: the text in UTF-16LE and its terminating NUL.
std::vector<std::uint8_t> Utf16leBytes(std::u16string_view text);
// The text of stored REG_SZ bytes, up to the first NUL (an odd last byte is ignored).
std::u16string TextOfUtf16le(const std::uint8_t* bytes, std::size_t size);
// The number of the four bytes of a stored REG_DWORD (little-endian).
std::uint32_t DwordOfBytes(const std::uint8_t* bytes);

} // namespace plat::regvalue
