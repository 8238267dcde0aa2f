// The per-user runtime folder and an exclusive lock in it that the system releases
// when the process ends, however it ends.
#pragma once

#include <string>

namespace plat::posix {

// $XDG_RUNTIME_DIR/morvek-csv, or /tmp/morvek-csv-<uid>; created with mode 0700.
std::string RuntimeFolder();

class TRuntimeLock {
public:
    ~TRuntimeLock();
    // Takes the lock on the file without waiting; false when another process holds it.
    bool TryLock(const std::string& path);

private:
    int fd_ = -1;
};

} // namespace plat::posix
