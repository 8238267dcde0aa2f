// Text crossings of the Windows side: the program's 8-bit paths (ANSI code page) to
// the wide text of the Win32 functions, and back.
#pragma once

#include "platform/core/codepage.h"

#include <string>

namespace win {

inline std::wstring Wide(const String& text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::wstring WidePath(const AnsiString& path)
{
    return Wide(FromAnsi(path));
}

inline String FromWide(const wchar_t* text, std::size_t size)
{
    return String(text, text + size);
}

inline String FromWide(const std::wstring& text)
{
    return FromWide(text.data(), text.size());
}

// The system's text for an error code, in the user's language, without the closing
// line break and full stop; empty when the system has none.
String SystemMessage(unsigned long code);

} // namespace win
