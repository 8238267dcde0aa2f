// Whether this process is the one running instance of the program in the user's
// session. Linux: an exclusive flock in the user's runtime folder; Windows: a named
// mutex in the session's namespace. Either way the system releases it however the
// process ends. (Handing over to the running instance comes with the window.)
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
    bool TryAcquire(const std::string& name = "Morvek_CSV");
    bool Held() const { return handle_ != -1; }
    void Release();

private:
    std::intptr_t handle_ = -1;
};

} // namespace plat
