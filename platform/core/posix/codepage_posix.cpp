// Linux has no ANSI code page of its own: the program's 8-bit text is Windows-1252,
// the table of codepage.cpp.
#include "platform/core/codepage_p.h"

namespace plat::codepage {

unsigned SystemCodePage()
{
    return kWindows1252;
}

// Never called: every code page here is Windows-1252. Each character as a byte of
// its own keeps the conversion total all the same.
String SystemFromAnsi(std::string_view bytes, unsigned)
{
    return String(bytes.begin(), bytes.end());
}

AnsiString SystemToAnsi(const String& text, unsigned)
{
    AnsiString out;
    for (char16_t c : text)
        out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace plat::codepage
