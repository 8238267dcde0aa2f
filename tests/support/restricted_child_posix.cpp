/*
 * Forks a child that narrows its own rights as a Restriction asks, runs the body there and reports
 * back to the parent over a pipe. The child writes one kind byte first: "R" followed by one reason
 * line when a restriction cannot be set or does not take effect, or "D" followed by the body's
 * lines. Each line is framed as a host-order 32-bit length and then its bytes. Both paths end with
 * _exit(0), so Run tells refusal, completion and abnormal ends apart by the first byte together
 * with the wait status.
 */
#include "restricted_child_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Loops over partial writes and retries on EINTR; it returns false on any other error or on a
// write of zero bytes.
bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// ReadLine expects exactly this framing: the length in four bytes of host order, then the bytes
// themselves.
void SendLine(int fd, const std::string& line)
{
    const auto size = static_cast<std::uint32_t>(line.size());
    WriteAll(fd, &size, sizeof size);
    WriteAll(fd, line.data(), line.size());
}

// Exits with status 0 so that Run treats the refusal as a normal end and keeps its reason, instead
// of reporting a failed child.
[[noreturn]] void Refuse(int fd, const std::string& reason)
{
    WriteAll(fd, "R", 1);
    SendLine(fd, reason);
    ::_exit(0);
}

// Drops the capabilities from every set of the process.
bool DropCapabilities(std::initializer_list<int> caps, std::string& error)
{
    // Version 3 of the capability interface uses two data structs of 32 capability bits each; pid
    // 0 addresses the caller.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        error = std::string("capget: ") + std::strerror(errno);
        return false;
    }
    for (const int cap : caps) {
        // Capability c sits in data[c / 32] at bit c % 32; for example, c = 33 clears bit 1 of
        // data[1].
        const std::uint32_t bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) {
        error = std::string("capset: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Root passes every mode check through these capabilities; without them the owner,
// group and other bits decide for root as for anyone.
bool DropModeOverrides(std::string& error)
{
    return DropCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}, error);
}

// The address-space limit is set last, so the baseline it measures already includes what the
// earlier steps took, and the allowance goes to the body alone.
[[noreturn]] void Child(int fd, const Restriction& restriction,
                        const std::function<std::vector<std::string>()>& body)
{
    if (!restriction.readOnlyFolders.empty()) {
        std::string error;
        // Only root needs the overrides dropped; for any other user the mode bits already bind.
        if (::geteuid() == 0 && !DropModeOverrides(error)) Refuse(fd, error);
        for (const std::string& folder : restriction.readOnlyFolders) {
            const std::string probe = folder + "/.probe";
            // O_EXCL never opens an existing file, so the probe cannot clobber one; any failure to
            // create it counts as the folder being read-only.
            const int probeFd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (probeFd >= 0) {
                ::close(probeFd);
                ::unlink(probe.c_str());
                // The probe is removed before refusing, so the folder is left as it was found.
                Refuse(fd, "the folder " + folder + " stays writable for this process");
            }
        }
    }
    if (restriction.withoutLeaseOverride && ::geteuid() == 0) {
        std::string error;
        if (!DropCapabilities({CAP_LEASE}, error)) Refuse(fd, error);
    }
    if (restriction.fileSizeLimit >= 0) {
        // Ignored, the signal makes the write fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const auto limit = static_cast<rlim_t>(restriction.fileSizeLimit);
        // Setting the soft and hard limits to the same value means the soft limit cannot be raised
        // past it.
        const rlimit lim{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
            Refuse(fd, std::string("setrlimit: ") + std::strerror(errno));
    }
    if (restriction.memoryAllowance >= 0) {
#if defined(__SANITIZE_ADDRESS__)
        Refuse(fd, "an address-space limit leaves AddressSanitizer no room for its shadow memory");
#else
        // What the child holds now: the first field of statm, in pages.
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0) Refuse(fd, "no /proc/self/statm");
        // For example, 3000 pages of 4096 bytes plus an allowance of 1048576 gives a limit of
        // 13336576 bytes.
        const auto limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                           static_cast<rlim_t>(restriction.memoryAllowance);
        const rlimit lim{limit, limit};
        if (::setrlimit(RLIMIT_AS, &lim) != 0)
            Refuse(fd, std::string("setrlimit: ") + std::strerror(errno));
#endif
    }
    // The body runs only after every restriction has taken effect; its lines are collected first,
    // so "D" is sent only once it has returned.
    const std::vector<std::string> lines = body();
    WriteAll(fd, "D", 1);
    for (const std::string& line : lines)
        SendLine(fd, line);
    ::_exit(0);
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns false at end of stream, which ends the parent's loop over the lines.
bool ReadLine(int fd, std::string& line)
{
    std::uint32_t size = 0;
    if (!ReadAll(fd, &size, sizeof size)) return false;
    line.assign(size, '\0');
    return ReadAll(fd, line.data(), size);
}

} // namespace

Outcome Run(const Restriction& restriction, const std::function<std::vector<std::string>()>& body)
{
    Outcome outcome;
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe from being inherited by programs that either process executes.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.reason = "pipe failed";
        return outcome;
    }
    std::fflush(nullptr); // the child must not write the parent's buffered output again
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        outcome.reason = "fork failed";
        return outcome;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        Child(pipeFds[1], restriction, body);
    }
    ::close(pipeFds[1]);
    char kind = 0;
    // Reading before waitpid drains the pipe, so a child with much output never blocks on a full
    // pipe while the parent waits.
    const bool spoke = ReadAll(pipeFds[0], &kind, 1);
    std::string line;
    if (spoke && kind == 'R' && ReadLine(pipeFds[0], line)) {
        outcome.refused = true;
        outcome.reason = line;
    } else if (spoke && kind == 'D') {
        while (ReadLine(pipeFds[0], line))
            outcome.lines.push_back(line);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A signal overrides whatever was read: a crash after "D" keeps the lines already received but
    // reports the signal.
    if (WIFSIGNALED(status)) {
        outcome.reason = "the child ended by signal " + std::to_string(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.reason = "the child ended with status " + std::to_string(WEXITSTATUS(status));
    } else {
        // A refused child also exits 0, so it lands here with ran false and its reason kept.
        outcome.ran = spoke && kind == 'D';
        if (!outcome.ran && !outcome.refused) outcome.reason = "the child said nothing";
    }
    return outcome;
}

} // namespace testsupport
