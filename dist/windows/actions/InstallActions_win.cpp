// The installer's own action, a DLL in its Binary table: an installation while Morvek
// CSV runs (it starts at logon, so an upgrade usually finds it running) is refused
// before anything changes. A running program keeps morvek-csv.exe in use: the
// installer would replace it only at the next restart while the rest is already new.
// The program is found as its own second start finds it: by the session's mutex of
// the single instance (platform/instance/instance_win.cpp), or by that instance's
// window while it is being made.
#include "platform/core/win/win32.h"

// The installer's headers name the registry's handle type, which win32.h renames.
#define HKEY WinHKEY
#include <msi.h>
#include <msiquery.h>
#undef HKEY

namespace {

// The names of the single instance, as the program makes them.
constexpr wchar_t kInstanceMutex[] = L"Local\\Morvek_CSV";
constexpr wchar_t kInstanceClass[] = L"MorvekCSVInstance";

constexpr wchar_t kStillRunning[] =
    L"Morvek CSV läuft noch. Bitte beenden Sie das Programm (Rechtsklick auf sein Symbol im "
    L"Infobereich, „Beenden“) und starten Sie die Installation erneut. Es wurde nichts "
    L"geändert.";

bool ProgramRuns()
{
    if (HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex)) {
        ::CloseHandle(mutex);
        return true;
    }
    // A mutex that exists but may not be opened is the program's too.
    if (::GetLastError() == ERROR_ACCESS_DENIED) return true;
    return ::FindWindowW(kInstanceClass, nullptr) != nullptr;
}

} // namespace

extern "C" __declspec(dllexport) UINT __stdcall RefuseWhileRunning(MSIHANDLE install)
{
    if (!ProgramRuns()) return ERROR_SUCCESS;
    // Shown as a box with a user interface; in a quiet installation it goes to the log.
    MSIHANDLE record = ::MsiCreateRecord(1);
    ::MsiRecordSetStringW(record, 0, kStillRunning);
    ::MsiProcessMessage(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONWARNING),
                        record);
    ::MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
}
