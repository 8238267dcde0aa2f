/*
 * Converts text between UTF-16, the ANSI code page and UTF-8. The code page is asked of the system
 * on the first ANSI conversion and kept in an atomic; Windows-1252 goes through the local table,
 * any other code page through the system's conversions. The UTF-8 pair encodes and decodes by
 * itself and puts U+FFFD in place of malformed input. SetAnsiCodePageForTesting overwrites the
 * kept code page, and 0 makes the next conversion ask again.
 */
#include "platform/core/codepage.h"

#include "platform/core/codepage_p.h"

#include <array>
#include <atomic>

namespace {

// 0 until the first conversion asks the system.
std::atomic<unsigned> codePage{0};

unsigned CodePage()
{
    // Two threads that both see 0 each ask the system and store their answer; relaxed order is
    // enough because this one value is the only thing shared.
    unsigned cp = codePage.load(std::memory_order_relaxed);
    if (cp == 0) {
        cp = plat::codepage::SystemCodePage();
        codePage.store(cp, std::memory_order_relaxed);
    }
    return cp;
}

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same code, so every
// byte value survives a round trip through control text.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t AnsiToChar(unsigned char byte)
{
    // 0x80 gives kHigh[0], U+20AC (the euro sign); bytes below 0x80 or from 0xA0 up are their own
    // code point, so 0xE4 gives U+00E4.
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

// '?' for a character without a byte of its own.
char CharToAnsi(char16_t ch)
{
    // A character from 0x80 to 0x9F that is not in the table, such as U+0080, finds no entry and
    // becomes '?'; U+2122 is found at index 25 and becomes 0x99.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<char>(ch);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == ch) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E4 gives 0xC0|0x03 = 0xC3 and 0x80|0x24 = 0xA4.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(String& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // U+1F600 becomes 0xF600, which gives 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

AnsiString ToAnsi(const String& text)
{
    if (const unsigned cp = CodePage(); cp != plat::codepage::kWindows1252)
        return plat::codepage::SystemToAnsi(text, cp);
    AnsiString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        // A surrogate pair is one character outside the code page.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        out += CharToAnsi(ch);
    }
    return out;
}

String FromAnsi(std::string_view bytes)
{
    if (const unsigned cp = CodePage(); cp != plat::codepage::kWindows1252)
        return plat::codepage::SystemFromAnsi(bytes, cp);
    String out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += AnsiToChar(static_cast<unsigned char>(b));
    return out;
}

std::string ToUtf8(const String& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // lone surrogate
        }
        AppendUtf8(out, cp);
    }
    return out;
}

String FromUtf8(std::string_view utf8)
{
    String out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        std::size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or a lead byte from 0xF8 up costs one U+FFFD and one byte.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the input, or broken by a byte that is not a
            // continuation, also gives one U+FFFD, and only the lead byte is consumed, so the next
            // byte is read again as a lead.
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

std::string AnsiToUtf8(std::string_view bytes)
{
    return ToUtf8(FromAnsi(bytes));
}

AnsiString Utf8ToAnsi(std::string_view utf8)
{
    return ToAnsi(FromUtf8(utf8));
}

namespace plat::testing {

void SetAnsiCodePageForTesting(unsigned cp)
{
    // With 0 stored, CodePage asks the system again on the next conversion.
    codePage.store(cp, std::memory_order_relaxed);
}

} // namespace plat::testing
