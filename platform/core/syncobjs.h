// TCriticalSection: a lock that one thread may enter again while it holds it.
#pragma once

#include <mutex>

class TCriticalSection {
public:
    TCriticalSection();
    ~TCriticalSection();
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Enter();
    void Leave();
    // Enters when no other thread holds the section; false at once otherwise.
    bool TryEnter();
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    std::recursive_mutex mutex_;
};
