// The native side of TFile on Windows (platform/core/filehandle_p.h). A file is opened with
// share mode 0: every other open of it fails with a sharing violation until it is
// closed. The native handle is the system's handle itself. An open that meets a file
// another program holds for a moment tries again (win::RetryWhileHeld).
#include "platform/core/filehandle_p.h"
#include "platform/core/win/retry_win.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

#include <algorithm>
#include <vector>

namespace plat::detail {

void SetLastStepError(testing::StepError error)
{
    switch (error) {
    case testing::StepError::None: break;
    case testing::StepError::AccessDenied: ::SetLastError(ERROR_ACCESS_DENIED); break;
    case testing::StepError::IoError: ::SetLastError(ERROR_IO_DEVICE); break;
    case testing::StepError::DiskFull:
    case testing::StepError::ShortWrite: ::SetLastError(ERROR_DISK_FULL); break;
    }
}

namespace {

// INVALID_HANDLE_VALUE is kNoHandle.
HANDLE File(NativeHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

OVERLAPPED At(std::int64_t offset)
{
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}

constexpr DWORD kChunk = 1u << 30;

std::int64_t ReadFrom(HANDLE h, std::int64_t offset, void* buffer, std::size_t count)
{
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, kChunk));
        OVERLAPPED where = At(offset + static_cast<std::int64_t>(done));
        DWORD got = 0;
        if (!::ReadFile(h, out + done, want, &got, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

bool WriteAt(HANDLE h, std::int64_t offset, const void* buffer, std::size_t count)
{
    const char* data = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, kChunk));
        OVERLAPPED where = At(offset + static_cast<std::int64_t>(done));
        DWORD put = 0;
        if (!::WriteFile(h, data + done, want, &put, &where) || put == 0) return false;
        done += put;
    }
    return true;
}

// Removes what is under the name for a new creation: a file or a link, never a
// folder; a file another opener holds cannot be deleted. A free name counts as
// removed; `deleted` tells whether a file was deleted. On failure the last error
// says why.
bool RemoveForCreateNew(const std::wstring& native, bool& deleted)
{
    deleted = false;
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::SetLastError(ERROR_DIRECTORY);
        return false;
    }
    if (::DeleteFileW(native.c_str())) {
        deleted = true;
        return true;
    }
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Whether the last error says that another opener holds the file.
bool HeldError()
{
    const DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

} // namespace

NativeHandle NativeOpen(const AnsiString& path, TFile::Mode mode, bool& heldByOther)
{
    heldByOther = false;
    const std::wstring native = win::WidePath(path);
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (mode == TFile::Mode::Create) {
        access |= GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
    } else if (mode == TFile::Mode::CreateNew) {
        access |= GENERIC_WRITE;
        // Fails when the name was taken again, by a file or a link: never through a link.
        disposition = CREATE_NEW;
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    const bool opened = win::RetryWhileHeld([&] {
        bool deleted = false;
        if (mode == TFile::Mode::CreateNew && !RemoveForCreateNew(native, deleted)) return false;
        h = ::CreateFileW(native.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        if (h != INVALID_HANDLE_VALUE) return true;
        // A file deleted while another opener shares delete keeps its name until that
        // opener lets go (a pending delete; Windows says access denied, Wine that the
        // file exists): held, not taken again.
        if (deleted && ::GetLastError() == ERROR_FILE_EXISTS) ::SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    });
    if (!opened) {
        heldByOther = HeldError();
        return kNoHandle;
    }
    // Emptying comes after the open, which already excludes every other opener. An
    // empty file is left as it is, as on Linux.
    if (mode == TFile::Mode::Create) {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h, &size) || (size.QuadPart > 0 && !::SetEndOfFile(h))) {
            ::CloseHandle(h);
            return kNoHandle;
        }
    }
    return reinterpret_cast<NativeHandle>(h);
}

std::int64_t NativeReadAt(NativeHandle handle, std::int64_t offset, void* buffer, std::size_t count)
{
    return ReadFrom(File(handle), offset, buffer, count);
}

bool NativeWriteAt(NativeHandle handle, std::int64_t offset, const void* buffer, std::size_t count)
{
    return WriteAt(File(handle), offset, buffer, count);
}

bool NativeWritevAt(NativeHandle handle, std::int64_t offset, const TFile::Piece* pieces,
                    std::size_t count)
{
    // WriteFileGather needs unbuffered, page-aligned writes, so the pieces are joined
    // here: small ones (a changed quantity between two runs of the list) into one
    // buffer, large ones written as they are. Each WriteFile is a system call (under
    // Wine a round trip to its server as well); a write per piece made a merge that
    // changes every other line about forty times slower than a copy.
    constexpr std::size_t kDirect = std::size_t{64} << 10;
    constexpr std::size_t kBuffer = std::size_t{256} << 10;
    thread_local std::vector<char> joined;
    joined.clear();
    const auto flush = [&] {
        if (joined.empty()) return true;
        const bool ok = WriteAt(File(handle), offset, joined.data(), joined.size());
        offset += static_cast<std::int64_t>(joined.size());
        joined.clear();
        return ok;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const TFile::Piece& piece = pieces[i];
        if (piece.size == 0) continue;
        if (piece.size >= kDirect) {
            if (!flush() || !WriteAt(File(handle), offset, piece.data, piece.size)) return false;
            offset += static_cast<std::int64_t>(piece.size);
            continue;
        }
        if (joined.size() + piece.size > kBuffer && !flush()) return false;
        const char* data = static_cast<const char*>(piece.data);
        joined.insert(joined.end(), data, data + piece.size);
    }
    return flush();
}

std::int64_t NativeSize(NativeHandle handle)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(File(handle), &size)) return -1;
    return size.QuadPart;
}

void NativeStartWriteBack(NativeHandle, std::int64_t, std::int64_t)
{
    // Windows has no call that only starts the write-back: the close's flush does it.
}

bool NativeSync(NativeHandle handle)
{
    return ::FlushFileBuffers(File(handle)) != 0;
}

bool NativeClose(NativeHandle handle)
{
    return ::CloseHandle(File(handle)) != 0;
}

} // namespace plat::detail
