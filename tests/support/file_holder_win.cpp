// morvek-test-holder.exe FILE EVENT [SHARE]: opens FILE for reading with the share
// mode SHARE (FILE_SHARE_* bits as a number; 0, without sharing, when not given) and
// keeps it open until it is ended, like another program holding the file (a virus
// scanner shares read, write and delete). Sets the named event EVENT once the file
// is held; exit status 1 when it cannot be opened.
#include "platform/core/win/win32.h"

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4) return 2;
    const DWORD share = argc == 4 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 0;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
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
