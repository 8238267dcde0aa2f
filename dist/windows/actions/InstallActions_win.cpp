// The installer's own actions, a DLL in its Binary table, for an installation while
// Morvek CSV runs (it starts at logon, so an upgrade usually finds it running):
// before anything changes, EndRunningProgram ends the running program as the end of
// the session does (it saves its window placement first); after the installation,
// StartProgram starts the installed one in the installation folder, the working
// folder where it looks for the vendor libraries. A program that does not end in
// time stops the installation before anything has changed, with a message that
// says to end it first.
#include "platform/core/win/win32.h"

// The installer's headers name the registry's handle type, which win32.h renames.
#define HKEY WinHKEY
#include <msi.h>
#include <msiquery.h>
#undef HKEY

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The hidden window of the program's application object, which takes the messages
// of the session's end.
constexpr wchar_t kApplicationClass[] = L"MorvekCSVApplication";
constexpr wchar_t kProgramFile[] = L"morvek-csv.exe";
// A cycle may be merging a large list when the request comes: it is answered after.
constexpr DWORD kEndWaitMs = 30000;
constexpr UINT kSendWaitMs = 5000;

constexpr wchar_t kStillRunning[] =
    L"Morvek CSV läuft noch und hat sich nicht beenden lassen. Beenden Sie das Programm "
    L"(„Beenden“ im Menü seines Symbols im Infobereich) und starten Sie die Installation "
    L"dann noch einmal. Es wurde nichts geändert.";

BOOL CALLBACK CollectWindow(HWND window, LPARAM found)
{
    wchar_t name[64] = {};
    if (::GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, kApplicationClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// True when the process runs a file named morvek-csv.exe: the window class alone
// could be another program's.
bool RunsProgram(HANDLE process)
{
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return false;
    path.resize(size);
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return ::CompareStringOrdinal(name.c_str(), -1, kProgramFile, -1, TRUE) == CSTR_EQUAL;
}

enum class Ended { NotRunning, Ended, StillRunning };

Ended EndProgram(HWND window)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return Ended::NotRunning;
    if (!RunsProgram(process)) {
        ::CloseHandle(process);
        return Ended::NotRunning;
    }
    // As the system asks a program to end for an update: the query, then the end.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG,
                          kSendWaitMs, &answer);
    ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG,
                          kSendWaitMs, &answer);
    const bool ended = ::WaitForSingleObject(process, kEndWaitMs) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended ? Ended::Ended : Ended::StillRunning;
}

std::wstring Property(MSIHANDLE install, const wchar_t* name)
{
    wchar_t empty[1] = L"";
    DWORD size = 0;
    if (::MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA) return {};
    std::wstring value(static_cast<std::size_t>(size) + 1, L'\0');
    size = static_cast<DWORD>(value.size());
    if (::MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
    value.resize(size);
    return value;
}

} // namespace

// Sets MORVEK_NEU_STARTEN when it ended a running program, for StartProgram.
extern "C" __declspec(dllexport) UINT __stdcall EndRunningProgram(MSIHANDLE install)
{
    std::vector<HWND> windows;
    ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
    bool endedOne = false;
    for (HWND window : windows) {
        const Ended result = EndProgram(window);
        if (result == Ended::StillRunning) {
            MSIHANDLE record = ::MsiCreateRecord(1);
            ::MsiRecordSetStringW(record, 0, kStillRunning);
            ::MsiProcessMessage(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK), record);
            ::MsiCloseHandle(record);
            return ERROR_INSTALL_FAILURE;
        }
        endedOne = endedOne || result == Ended::Ended;
    }
    if (endedOne) ::MsiSetPropertyW(install, L"MORVEK_NEU_STARTEN", L"1");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall StartProgram(MSIHANDLE install)
{
    std::wstring folder = Property(install, L"INSTALLFOLDER");
    if (folder.empty()) return ERROR_SUCCESS;
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring program = folder + kProgramFile;
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Out of the installer's job, if it has one: the program outlives the installation.
    BOOL created = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                                    CREATE_BREAKAWAY_FROM_JOB | DETACHED_PROCESS, nullptr,
                                    folder.c_str(), &startup, &started);
    if (!created)
        created = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                                   DETACHED_PROCESS, nullptr, folder.c_str(), &startup, &started);
    if (created) {
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
    }
    // The installation is done whatever happens here; the program starts at the next
    // logon, or from the Start menu.
    return ERROR_SUCCESS;
}
