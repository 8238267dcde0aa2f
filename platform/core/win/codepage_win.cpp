// The system's ANSI code page on Windows (GetACP), and its conversions through
// MultiByteToWideChar and WideCharToMultiByte.
#include "platform/core/codepage_p.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

namespace plat::codepage {

unsigned SystemCodePage()
{
    return ::GetACP();
}

String SystemFromAnsi(std::string_view bytes, unsigned codePage)
{
    if (bytes.empty()) return {};
    const int n = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), n, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) ::MultiByteToWideChar(codePage, 0, bytes.data(), n, wide.data(), size);
    return win::FromWide(wide);
}

AnsiString SystemToAnsi(const String& text, unsigned codePage)
{
    if (text.empty()) return {};
    const std::wstring wide = win::Wide(text);
    const int n = static_cast<int>(wide.size());
    // No "best fit": a character the code page lacks must not become a similar one
    // ("ä" as "a" would name another file); it becomes '?'. UTF-8 and GB18030 know no
    // such flag, and lack no character.
    const DWORD flags = codePage == CP_UTF8 || codePage == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size =
        ::WideCharToMultiByte(codePage, flags, wide.data(), n, nullptr, 0, nullptr, nullptr);
    AnsiString out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(codePage, flags, wide.data(), n, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace plat::codepage
