// The per-user runtime folder and an exclusive lock in it that the system releases
// when the process ends, however it ends.
#pragma once

#include <string>

namespace plat::posix {

// $XDG_RUNTIME_DIR/morvek-csv, or /tmp/morvek-csv-<uid> without that variable, made
// by TrustedFolder. False, with the reason in `error`, when it cannot be trusted.
bool RuntimeFolder(std::string& folder, std::string& error);

// Makes the folder with mode 0700 when nothing is there, and checks what is there:
// a folder itself (not a link to one), owned by this user, with no access for group
// or others. Anyone may make a folder of a name in /tmp first; another user's folder
// would keep this program from ever starting, and an open one lets instances of
// two users meet. False, with the reason in German in `error`, otherwise.
bool TrustedFolder(const std::string& path, std::string& error);

class TRuntimeLock {
public:
    ~TRuntimeLock();
    // Takes the lock on the file without waiting; false when another process holds it.
    bool TryLock(const std::string& path);

private:
    int fd_ = -1;
};

} // namespace plat::posix
