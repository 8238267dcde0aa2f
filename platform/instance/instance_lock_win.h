// Whether this process is the one running instance of the program in the user's
// session: a named mutex in the session's namespace, which the system releases
// however the process ends. TSingleInstance (instance_win.cpp) builds on it; on
// Linux the runtime lock (instance_lock_posix.h) has that part.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock of the given name without waiting. False when another holder
    // has it, in this process or another one of the user's session.
    bool TryAcquire(const std::string& name);
    bool Held() const { return handle_ != -1; }
    void Release();

private:
    std::intptr_t handle_ = -1;
};

} // namespace plat
