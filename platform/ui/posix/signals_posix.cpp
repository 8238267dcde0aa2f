/*
 * SIGTERM, SIGHUP and SIGINT each write one byte to a pipe, and the reader drains the pipe's
 * non-blocking end. The pipe that InstallSessionSignals creates once is shared by all three
 * signals and survives RemoveSessionSignals for reuse.
 */
#include "platform/ui/posix/signals_posix.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnSessionSignal(int)
{
    // write can change errno, which the interrupted code may be reading, so the handler restores
    // it.
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

namespace plat::posix {

int InstallSessionSignals()
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
            return -1;
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    return g_pipe[0];
}

void RemoveSessionSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

bool DrainSessionSignals(int fd)
{
    bool any = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        // Only EINTR retries; EAGAIN on the emptied non-blocking pipe, or end of file, ends the
        // drain.
        if (n < 0 && errno == EINTR) continue;
        return any;
    }
}

} // namespace plat::posix
