// The instance lock on Linux: an exclusive flock on <runtime folder>/<name>.lock.
#include "platform/instancelock.h"

#include "platform/posix/runtime_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::TryAcquire(const std::string& name)
{
    // A second TryAcquire first gives up the lock it holds.
    Release();
    const std::string path = posix::RuntimeFolder() + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes flock fail at once while another process holds the lock. The lock belongs to
    // the descriptor, so closing it frees the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void TInstanceLock::Release()
{
    // -1 marks that no lock is held.
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

} // namespace plat
