/*
 * Lets a test have another process hold a file: the constructor starts morvek-test-holder.exe on
 * the path and waits until the file can no longer be opened without sharing. The destructor ends
 * the holder and waits until the file opens again. Both waits use the same probe, an exclusive
 * open for reading.
 */
#include "other_process.h"

#include "platform/win/win32.h"

#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// Whether the file can be opened for reading without sharing right now.
bool Free(const std::filesystem::path& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

} // namespace

OtherProcessHolding::OtherProcessHolding(const std::filesystem::path& path) : path_(path)
{
    // Both paths are quoted, so spaces in them survive the command line.
    std::wstring command = L"\"" + std::filesystem::path(MORVEK_BIN_DIR).wstring() +
                           L"\\morvek-test-holder.exe\" \"" + path.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        throw std::runtime_error("morvek-test-holder.exe cannot be started");
    ::CloseHandle(info.hThread);
    // The thread handle is closed at once; the process handle is kept for the destructor.
    process_ = reinterpret_cast<std::intptr_t>(info.hProcess);
    // Wait until the file is really held (or the holder gave up).
    for (int i = 0; i < 500 && Free(path_); ++i) {
        // This allows at most 500 rounds of 10 ms. The wait also ends when the holder exits, for
        // example with status 1 when it could not open the file, and the constructor then returns
        // without an error.
        if (::WaitForSingleObject(info.hProcess, 10) == WAIT_OBJECT_0) break;
    }
}

OtherProcessHolding::~OtherProcessHolding()
{
    HANDLE process = reinterpret_cast<HANDLE>(process_);
    ::TerminateProcess(process, 0);
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
    // After the holder ends, this waits up to about 5 seconds for the file to become openable
    // again.
    for (int i = 0; i < 500 && !Free(path_); ++i)
        ::Sleep(10);
}

} // namespace testsupport
