// TTimer over SetTimer on the application window. Enabling, or a new interval while
// enabled, starts the countdown anew; the cycle disables its timer while it runs and
// enables it at its end, so the next tick comes a whole interval after the cycle.
#include "platform/ui/win/ui_win.h"

#include "platform/ui/testing.h"

#include <map>

namespace {

std::map<UINT_PTR, TTimer*>& Timers()
{
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

UINT_PTR NextTimerId()
{
    static UINT_PTR id = 1000;
    return ++id;
}

} // namespace

namespace plat::win {

void HandleTimerMessage(UINT_PTR id)
{
    const auto it = Timers().find(id);
    if (it != Timers().end()) plat::ui::testing::FireTimer(*it->second);
}

} // namespace plat::win

TTimer::TTimer() : impl_(std::make_unique<plat::ui::detail::TimerImpl>())
{
    impl_->id = NextTimerId();
    Timers()[impl_->id] = this;
    Restart();
}

TTimer::~TTimer()
{
    if (impl_->counting) ::KillTimer(plat::win::AppWindow(), impl_->id);
    Timers().erase(impl_->id);
}

void TTimer::Restart()
{
    HWND window = plat::win::AppWindow();
    // KillTimer also drops a tick that is waiting in the queue.
    if (impl_->counting) ::KillTimer(window, impl_->id);
    impl_->counting = false;
    if (enabled_ && interval_ > 0)
        impl_->counting = ::SetTimer(window, impl_->id, static_cast<UINT>(interval_), nullptr) != 0;
}

namespace plat::ui::testing {

bool TimerCounting(const TTimer& timer)
{
    return timer.Impl().counting;
}

bool TimerPrecise(const TTimer&)
{
    // SetTimer is never coalesced with other timers (SetCoalescableTimer is): the
    // tick comes when the interval has run out, to the resolution of the system timer.
    return true;
}

} // namespace plat::ui::testing
