/*
 * Turns a Win32 error code into the system's message text, with the closing line break, spaces and
 * full stops trimmed off.
 */
#include "platform/core/win/text_win.h"

#include "platform/core/win/win32.h"

namespace win {

String SystemMessage(unsigned long code)
{
    wchar_t* text = nullptr;
    // The system allocates text itself, and LocalFree must release it; n counts its wide
    // characters and is zero when there is no message.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    String message = n > 0 && text != nullptr ? FromWide(text, n) : String();
    if (text != nullptr) ::LocalFree(text);
    // Trailing characters are stripped one at a time, so "Done.\r\n" becomes "Done".
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'.'))
        message.pop_back();
    return message;
}

} // namespace win
