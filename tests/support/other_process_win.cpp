#include "other_process.h"

#include "platform/core/win/win32.h"
#include "unique_name.h"

#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// Whether the file can be opened for reading without sharing right now (or is gone:
// a holder that shares delete lets it be moved away).
bool Free(const std::filesystem::path& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    ::CloseHandle(h);
    return true;
}

} // namespace

OtherProcessHolding::OtherProcessHolding(const std::filesystem::path& path, unsigned share)
    : path_(path)
{
    // The holder says through this event that it holds the file. Probing the file
    // from here instead would hold it for a moment and could make the holder's open fail.
    const std::string unique = UniqueName(); // ASCII
    const std::wstring event = L"morvek-test-holder-" + std::wstring(unique.begin(), unique.end());
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    if (ready == nullptr) throw std::runtime_error("no event for morvek-test-holder.exe");
    std::wstring command = L"\"" + std::filesystem::path(MORVEK_BIN_DIR).wstring() +
                           L"\\morvek-test-holder.exe\" \"" + path.wstring() + L"\" " + event +
                           L" " + std::to_wstring(share);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        ::CloseHandle(ready);
        throw std::runtime_error("morvek-test-holder.exe cannot be started");
    }
    ::CloseHandle(info.hThread);
    process_ = reinterpret_cast<std::intptr_t>(info.hProcess);
    // Until the file is held or the holder gave up. A loaded machine starts a Wine
    // process slowly: the bound only keeps a lost holder from blocking the run.
    const HANDLE either[] = {ready, info.hProcess};
    const DWORD woke = ::WaitForMultipleObjects(2, either, FALSE, 60000);
    ::CloseHandle(ready);
    if (woke != WAIT_OBJECT_0) {
        ::TerminateProcess(info.hProcess, 0);
        ::CloseHandle(info.hProcess);
        throw std::runtime_error("morvek-test-holder.exe does not hold the file");
    }
}

OtherProcessHolding::~OtherProcessHolding()
{
    Release();
}

void OtherProcessHolding::Release()
{
    if (process_ == -1) return;
    HANDLE process = reinterpret_cast<HANDLE>(process_);
    process_ = -1;
    ::TerminateProcess(process, 0);
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
    for (int i = 0; i < 500 && !Free(path_); ++i)
        ::Sleep(10);
}

} // namespace testsupport
