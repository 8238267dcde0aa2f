// The native side of TFile on Windows (platform/filehandle.h). A file is opened with
// share mode 0: every other open of it fails with a sharing violation until it is
// closed. Every read and write names its offset, so a positioned read (ReadAt) never
// moves the position of the sequential reads, which the handle keeps itself.
#include "platform/filehandle.h"
#include "platform/win/text_win.h"
#include "platform/win/win32.h"

#include <atomic>
#include <limits>

namespace plat::detail {

namespace {

struct OpenFile {
    HANDLE handle;
    std::atomic<std::int64_t> position{0};
};

OpenFile* File(NativeHandle handle)
{
    return reinterpret_cast<OpenFile*>(handle);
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
// removed.
bool RemoveForCreateNew(const std::wstring& native)
{
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    if (::DeleteFileW(native.c_str())) return true;
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

NativeHandle NativeOpen(const AnsiString& path, TFile::Mode mode)
{
    const std::wstring native = win::WidePath(path);
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (mode == TFile::Mode::Create) {
        access |= GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
    } else if (mode == TFile::Mode::CreateNew) {
        if (!RemoveForCreateNew(native)) return kNoHandle;
        access |= GENERIC_WRITE;
        // Fails when the name was taken again, by a file or a link: never through a link.
        disposition = CREATE_NEW;
    }
    HANDLE h = ::CreateFileW(native.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoHandle;
    // Emptying comes after the open, which already excludes every other opener. An
    // empty file is left as it is, as on Linux.
    if (mode == TFile::Mode::Create) {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h, &size) || (size.QuadPart > 0 && !::SetEndOfFile(h))) {
            ::CloseHandle(h);
            return kNoHandle;
        }
    }
    auto* file = new OpenFile{h};
    return reinterpret_cast<NativeHandle>(file);
}

std::int64_t NativeRead(NativeHandle handle, void* buffer, std::size_t count)
{
    OpenFile* file = File(handle);
    const std::int64_t done = ReadFrom(file->handle, file->position, buffer, count);
    if (done > 0) file->position += done;
    return done;
}

std::int64_t NativeReadAt(NativeHandle handle, std::int64_t offset, void* buffer, std::size_t count)
{
    return ReadFrom(File(handle)->handle, offset, buffer, count);
}

bool NativeWrite(NativeHandle handle, const void* buffer, std::size_t count)
{
    OpenFile* file = File(handle);
    if (!WriteAt(file->handle, file->position, buffer, count)) return false;
    file->position += static_cast<std::int64_t>(count);
    return true;
}

bool NativeWritev(NativeHandle handle, const TFile::Piece* pieces, std::size_t count)
{
    // WriteFileGather needs unbuffered, page-aligned writes: piece after piece.
    for (std::size_t i = 0; i < count; ++i)
        if (pieces[i].size > 0 && !NativeWrite(handle, pieces[i].data, pieces[i].size))
            return false;
    return true;
}

std::int64_t NativeSize(NativeHandle handle)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(File(handle)->handle, &size)) return -1;
    return size.QuadPart;
}

bool NativeSeek(NativeHandle handle, std::int64_t offset)
{
    File(handle)->position = offset;
    return true;
}

void NativeStartWriteBack(NativeHandle, std::int64_t, std::int64_t)
{
    // Windows has no call that only starts the write-back: the close's flush does it.
}

bool NativeSync(NativeHandle handle)
{
    return ::FlushFileBuffers(File(handle)->handle) != 0;
}

bool NativeClose(NativeHandle handle)
{
    OpenFile* file = File(handle);
    const bool ok = ::CloseHandle(file->handle) != 0;
    delete file;
    return ok;
}

} // namespace plat::detail
