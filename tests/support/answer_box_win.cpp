// morvek-test-answer.exe TITLE SECONDS: waits up to SECONDS for a message box titled
// TITLE, writes its text to standard output (UTF-8) and answers it with OK, as the
// user does. Exit status 1 when no such box comes.
#include "platform/core/win/win32.h"

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) return 2;
    const int tenths = _wtoi(argv[2]) * 10;
    for (int i = 0; i < tenths; ++i) {
        if (HWND box = ::FindWindowW(L"#32770", argv[1])) {
            wchar_t text[4096] = {};
            ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), text, 4096);
            const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
            DWORD written = 0;
            ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(),
                        static_cast<DWORD>(utf8.size()), &written, nullptr);
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        }
        ::Sleep(100);
    }
    return 1;
}
