// morvek-test-holder.exe FILE: opens FILE without sharing (share mode 0) and keeps it
// open until it is ended, like another program holding the file. Prints "bereit"
// once the file is held; exit status 1 when it cannot be opened.
#include "platform/win/win32.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::puts("bereit");
    std::fflush(stdout);
    ::Sleep(120000);
    ::CloseHandle(file);
    return 0;
}
