/*
 * UTF-8 decoding, name comparison, key path normalisation and the byte forms of registry values.
 * NextCodePoint is the strict decoder that NamesEqual and NormalizeKeyPath's callers rely on.
 * FoldUpper maps one code point to the form that NamesEqual compares, so names that differ only in
 * case match. Utf16leBytes, TextOfUtf16le and DwordOfBytes convert between texts or numbers and
 * the little-endian bytes a value holds.
 */
#include "platform/regstore/regvalues.h"

namespace plat::regvalue {

bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp)
{
    // The caller must keep i below s.size(), because s[i] is read unchecked. i advances only on
    // success.
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t min = 0;
    if (b < 0x80) {
        cp = b;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        return false;
    }
    // For example, a three-byte lead in the second-to-last position fails here, before any
    // continuation byte is read.
    if (i + extra >= s.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it fails. Surrogates
    // and values above 0x10FFFF fail as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

char32_t FoldUpper(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    // Latin-1 lower-case letters fold to upper case, except 0xF7, the division sign. 0xFF folds to
    // 0x178, outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // In these Latin Extended-A pairs the upper-case letter is even, so 0x101 folds to 0x100. In
    // the next ranges it is odd, so 0x13A folds to 0x139.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    // Final sigma folds to the same capital as sigma.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    // The Cyrillic letters 0x450 to 0x45F fold to 0x400 to 0x40F.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false; // every fold keeps the UTF-8 length
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (FoldUpper(ca) != FoldUpper(cb)) return false;
            ++i;
            ++j;
            continue;
        }
        char32_t x = 0;
        char32_t y = 0;
        // Invalid UTF-8 in either name falls back to a byte-exact comparison of the whole names.
        if (!NextCodePoint(a, i, x) || !NextCodePoint(b, j, y)) return a == b;
        if (FoldUpper(x) != FoldUpper(y)) return false;
    }
    return i == a.size() && j == b.size();
}

std::optional<std::string> NormalizeKeyPath(std::string_view path)
{
    // One backslash is stripped at each end, so "\A\" becomes "A". In "\\A", a backslash remains
    // at the front after stripping, so the result is none.
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    // An empty component: a separator left at either end, or two in a row.
    if (!path.empty() && (path.front() == '\\' || path.back() == '\\')) return std::nullopt;
    if (path.find("\\\\") != std::string_view::npos) return std::nullopt;
    return std::string(path);
}

std::vector<std::uint8_t> Utf16leBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // Two zero bytes always end the data, so an empty text gives the bytes 00 00.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string TextOfUtf16le(const std::uint8_t* bytes, std::size_t size)
{
    std::u16string out;
    // A trailing odd byte is ignored, and the text stops at the first zero unit.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) break;
        out += unit;
    }
    return out;
}

std::uint32_t DwordOfBytes(const std::uint8_t* bytes)
{
    // The bytes are read little-endian, so 01 00 00 00 gives 1. The caller must supply four bytes.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace plat::regvalue
