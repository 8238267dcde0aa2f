// morvek-test-holder.exe FILE EVENT: opens FILE without sharing (share mode 0) and
// keeps it open until it is ended, like another program holding the file. Sets the
// named event EVENT once the file is held; exit status 1 when it cannot be opened.
#include "platform/core/win/win32.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) return 2;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready == nullptr) return 1;
    ::SetEvent(ready);
    ::CloseHandle(ready);
    ::Sleep(120000);
    ::CloseHandle(file);
    return 0;
}
