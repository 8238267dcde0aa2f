// The native side of TFile on POSIX (platform/core/filehandle_p.h). A file opened
// without sharing carries an exclusive flock, which the file services test for where
// the desktop platform would report a sharing violation (plat::posix::HeldByOther).
// The native handle is the file descriptor.
#include "platform/core/codepage.h"
#include "platform/core/filehandle_p.h"
#include "platform/core/posix/held_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace plat::detail {

void SetLastStepError(testing::StepError error)
{
    switch (error) {
    case testing::StepError::None: break;
    case testing::StepError::AccessDenied: errno = EACCES; break;
    case testing::StepError::IoError: errno = EIO; break;
    case testing::StepError::DiskFull:
    case testing::StepError::ShortWrite: errno = ENOSPC; break;
    }
}

namespace {

using posix::HeldByOther;
using posix::MarkedOpenBySpreadsheet;

int Fd(NativeHandle handle)
{
    return static_cast<int>(handle);
}

// Removes what is under the name for a new creation: a file or a link, never a
// folder, and never a file another opener holds (the link itself is tested, not what
// it points to). A name that is already free counts as removed.
bool RemoveForCreateNew(const std::string& native)
{
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && HeldByOther(native))) return false;
    return ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

} // namespace

NativeHandle NativeOpen(const AnsiString& path, TFile::Mode mode, bool& heldByOther)
{
    const std::string native = AnsiToUtf8(path);
    heldByOther = false;
    int flags = O_RDONLY;
    if (mode == TFile::Mode::Create) flags = O_RDWR | O_CREAT;
    if (mode == TFile::Mode::CreateNew) {
        if (!RemoveForCreateNew(native)) {
            heldByOther = HeldByOther(native);
            return kNoHandle;
        }
        flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    if (MarkedOpenBySpreadsheet(native)) return kNoHandle; // held, as a sharing violation
    int fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return kNoHandle;
    struct stat st {};
    // Emptying comes after the lock, so a file held by another opener is never touched.
    // An empty file is not truncated: on ext4 a truncate followed by writes makes the
    // close flush the data at once, which would stall the next fsync of any file.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kNoHandle;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldByOther = errno == EWOULDBLOCK;
        ::close(fd);
        return kNoHandle;
    }
    if (mode == TFile::Mode::Create && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return kNoHandle;
    }
    return fd;
}

std::int64_t NativeReadAt(NativeHandle handle, std::int64_t offset, void* buffer, std::size_t count)
{
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n =
            ::pread(Fd(handle), out + done, count - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool NativeWriteAt(NativeHandle handle, std::int64_t offset, const void* buffer, std::size_t count)
{
    const char* data = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pwrite(Fd(handle), data, count, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        offset += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool NativeWritevAt(NativeHandle handle, std::int64_t offset, const TFile::Piece* pieces,
                    std::size_t count)
{
    std::vector<iovec> vec;
    vec.reserve(std::min<std::size_t>(count, IOV_MAX));
    std::size_t next = 0;
    while (next < count) {
        vec.clear();
        while (next < count && vec.size() < IOV_MAX) {
            if (pieces[next].size > 0)
                vec.push_back({const_cast<void*>(pieces[next].data), pieces[next].size});
            ++next;
        }
        std::size_t first = 0;
        while (first < vec.size()) {
            const ssize_t n = ::pwritev(Fd(handle), vec.data() + first,
                                        static_cast<int>(vec.size() - first), offset);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            offset += n;
            // A short write: go on behind the bytes that were written.
            auto done = static_cast<std::size_t>(n);
            while (first < vec.size() && done >= vec[first].iov_len)
                done -= vec[first++].iov_len;
            if (done > 0) {
                vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + done;
                vec[first].iov_len -= done;
            }
        }
    }
    return true;
}

std::int64_t NativeSize(NativeHandle handle)
{
    struct stat st {};
    if (::fstat(Fd(handle), &st) != 0) return -1;
    return st.st_size;
}

void NativeStartWriteBack(NativeHandle handle, std::int64_t from, std::int64_t length)
{
    // Only starts the write-back; the sync at the close waits for what is left.
    ::sync_file_range(Fd(handle), from, length, SYNC_FILE_RANGE_WRITE);
}

bool NativeSync(NativeHandle handle)
{
    return ::fsync(Fd(handle)) == 0;
}

bool NativeClose(NativeHandle handle)
{
    return ::close(Fd(handle)) == 0;
}

} // namespace plat::detail
