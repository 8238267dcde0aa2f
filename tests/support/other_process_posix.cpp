#include "other_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// Whether another process holds the exclusive flock on the file right now. The probe
// asks without waiting, so it never keeps the holder from taking the lock.
bool Held(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

OtherProcessHolding::OtherProcessHolding(const std::filesystem::path& path, unsigned) : path_(path)
{
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("no process for flock");
    if (pid == 0) {
        ::setpgid(0, 0); // flock runs sleep as its child: end both together
        ::execlp("flock", "flock", path.c_str(), "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    process_ = pid;
    // Until the file is held (flock makes a missing file first) or flock gave up. A
    // loaded machine starts a process slowly: the bound only keeps a lost holder from
    // blocking the run.
    for (int i = 0; i < 6000 && !Held(path_); ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            throw std::runtime_error("flock does not hold " + path_.string());
        ::usleep(10000);
    }
    if (!Held(path_)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw std::runtime_error("flock does not hold " + path_.string());
    }
}

OtherProcessHolding::~OtherProcessHolding()
{
    Release();
}

void OtherProcessHolding::Release()
{
    if (process_ < 0) return;
    const auto pid = static_cast<pid_t>(process_);
    process_ = -1;
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // The sleep of flock may still be ending, and with it the lock.
    for (int i = 0; i < 1000 && Held(path_); ++i)
        ::usleep(10000);
}

} // namespace testsupport
