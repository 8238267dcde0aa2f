// The command line from GetCommandLineW; text to a console through WriteConsoleW.
#include "platform/core/console.h"

#include "platform/core/codepage.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

#include <io.h>

namespace plat {

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the system cannot split its command line, the narrow argv from main is used unchanged.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(ToUtf8(win::FromWide(wide[i], std::wcslen(wide[i]))));
    ::LocalFree(wide);
    return arguments;
}

void WriteText(std::FILE* stream, const std::string& utf8)
{
    // Text already buffered in the stream must come out before the console write, which goes
    // around that buffer.
    std::fflush(stream);
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console; a file or pipe the output is redirected to gets
    // the UTF-8 bytes through fwrite.
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        const std::wstring text = win::Wide(FromUtf8(utf8));
        DWORD written = 0;
        ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

} // namespace plat
