// morvek-test-desktop.exe READY: joins Wine's desktop, which starts the desktop
// process, makes the file READY once it has, and stays until it is ended.
// scripts/test-windows.sh starts it before the tests, on /dev/null: the desktop
// process keeps the standard error it inherits from the program that started it for
// as long as it runs, and CTest, waiting for the end of a test's output, would wait
// until that test's time limit.
#include "platform/core/win/win32.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    ::GetDesktopWindow();
    HANDLE ready = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    ::CloseHandle(ready);
    ::Sleep(INFINITE);
    return 0;
}
