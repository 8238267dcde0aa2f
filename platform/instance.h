// One running instance per user: a second start hands over to the first one.
#pragma once

#include <functional>
#include <memory>

namespace plat {

class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when this process is now the one instance of the user: from then on
    // onActivate runs (on the UI thread, from the event loop) whenever a later start
    // knocks. False when another instance runs: it has been asked to activate
    // itself, and this process should end. Needs the application object to exist.
    bool Acquire(std::function<void()> onActivate);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
