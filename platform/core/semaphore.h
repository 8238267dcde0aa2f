// A binary semaphore of a mutex and a condition variable, for hand-overs between two
// threads. std::binary_semaphore of the mingw-w64 toolchain hangs under Wine now and
// then (a hand-over is lost and both threads wait for good); a mutex with a
// condition variable works on both systems.
#pragma once

#include <condition_variable>
#include <mutex>

namespace plat {

class TBinarySemaphore {
public:
    TBinarySemaphore() = default;
    TBinarySemaphore(const TBinarySemaphore&) = delete;
    TBinarySemaphore& operator=(const TBinarySemaphore&) = delete;

    void release()
    {
        {
            std::lock_guard lock(mutex_);
            available_ = true;
        }
        changed_.notify_one();
    }
    void acquire()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return available_; });
        available_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool available_ = false;
};

} // namespace plat
