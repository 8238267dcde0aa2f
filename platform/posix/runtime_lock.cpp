/*
 * Finds the per-user runtime folder and takes an exclusive flock on a file in it without waiting.
 * The lock is held as long as the object keeps its descriptor open, and the system frees it when
 * the process ends.
 */
#include "runtime_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace plat::posix {

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty XDG_RUNTIME_DIR counts as unset. The /tmp fallback carries the user id, so user
    // 1000 gets /tmp/morvek-csv-1000.
    std::string folder = runtime && *runtime ? std::string(runtime) + "/morvek-csv"
                                             : "/tmp/morvek-csv-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

TRuntimeLock::~TRuntimeLock()
{
    if (fd_ >= 0) ::close(fd_);
}

bool TRuntimeLock::TryLock(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The lock lasts as long as fd_ stays open.
    fd_ = fd;
    return true;
}

} // namespace plat::posix
