#include "platform/instance/instance_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::posix {

bool TrustedFolder(const std::string& path, std::string& error)
{
    const std::string named = "Der Laufzeitordner „" + path + "“ ";
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = named + "kann nicht angelegt werden: " + std::strerror(errno);
        return false;
    }
    // lstat: a link is refused, wherever it points. In /tmp (sticky) only its owner
    // can remove or rename the folder once it has passed, so it stays the one checked.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = named + "ist nicht zugänglich: " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = named + "ist ein symbolischer Verweis";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = named + "ist kein Ordner";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = named + "gehört einem anderen Benutzer (Nummer " + std::to_string(st.st_uid) + ")";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = named + "ist für andere Benutzer zugänglich (Rechte " + mode + ", verlangt 0700)";
        return false;
    }
    return true;
}

bool RuntimeFolder(std::string& folder, std::string& error)
{
    // Below XDG_RUNTIME_DIR the session keeps the folder private; what is checked is
    // the program's own folder in it, as in /tmp.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    folder = runtime && *runtime ? std::string(runtime) + "/morvek-csv"
                                 : "/tmp/morvek-csv-" + std::to_string(::getuid());
    return TrustedFolder(folder, error);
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
    fd_ = fd;
    return true;
}

} // namespace plat::posix
