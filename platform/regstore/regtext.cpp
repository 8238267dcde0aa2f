// The forms a file's text comes in: UTF-16LE with a byte order mark (the registry
// editor's exports), UTF-8 with or without one, and 8-bit ANSI text; and the form the
// store writes. The grammar of what the text says is regfile.cpp's.
#include "platform/regstore/regtext.h"

#include "platform/core/codepage.h"
#include "platform/regstore/regfile_p.h"

namespace plat::regfile {

using regvalue::NextCodePoint;

namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16LE to UTF-8; false on an odd length or a lone surrogate, with the line it is in.
bool Utf16leToUtf8(std::string_view bytes, std::string& out, int& line)
{
    out.clear();
    out.reserve(bytes.size());
    line = 1;
    const auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return false;
            const char16_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (cp == U'\n') ++line;
        AppendUtf8(out, cp);
    }
    return i == bytes.size();
}

} // namespace

DecodedFile DecodeFile(std::string_view bytes)
{
    DecodedFile file;
    file.ok = true;
    if (bytes.substr(0, kUtf16Mark.size()) == kUtf16Mark) {
        // The registry editor's exports (regedit /E, reg export).
        if (!Utf16leToUtf8(bytes.substr(kUtf16Mark.size()), file.text, file.line)) {
            file.ok = false;
            file.error = "kein gültiges UTF-16";
            file.text.clear();
        }
    } else if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        file.text = bytes.substr(kUtf8Mark.size());
    } else if (TrimRight(TrimLeft(bytes.substr(0, bytes.find('\n')))) == kHeader4) {
        file.text = AnsiToUtf8(bytes);
    } else if (ValidUtf8(bytes)) {
        file.text = bytes; // what the store wrote before: UTF-8 without a mark
    } else {
        // A file saved as "ANSI" (Notepad's default): 8-bit text in the ANSI code page,
        // as the registry editor reads a file without a mark.
        file.text = AnsiToUtf8(bytes);
    }
    return file;
}

std::optional<std::string> FileBytes(std::string_view text)
{
    std::string out(kUtf16Mark);
    out.reserve(kUtf16Mark.size() + text.size() * 2 + text.size() / 8);
    const auto put = [&](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        if (!NextCodePoint(text, i, cp)) return std::nullopt;
        if (cp == U'\n') put(U'\r');
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace plat::regfile
