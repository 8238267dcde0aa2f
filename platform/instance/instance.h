// One running instance per user: a second start hands over to the first one.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat {

class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    enum class Start {
        First,       // this process is now the one instance of the user
        AnotherRuns, // another instance runs and has been asked to activate itself
        Refused,     // the place where instances meet cannot be trusted: Problem()
    };

    // First: from then on onActivate runs (on the UI thread, from the event loop)
    // whenever a later start knocks. AnotherRuns and Refused: this process should
    // end. Needs the application object to exist.
    Start Acquire(std::function<void()> onActivate);
    // For Refused: why, in German.
    const std::string& Problem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
