// The clock and the pause with their test seams; the time and the sleep themselves
// come from the system's side.
#include "platform/core/clock.h"
#include "platform/core/clocksource_p.h"

namespace {
std::function<TDateTimeParts()>& TestClock()
{
    static std::function<TDateTimeParts()> clock;
    return clock;
}

std::function<void(int)>& TestPause()
{
    static std::function<void(int)> pause;
    return pause;
}
} // namespace

namespace plat {

TDateTimeParts Now()
{
    if (TestClock()) return TestClock()();
    return detail::SystemNow();
}

void SetClockForTesting(std::function<TDateTimeParts()> clock)
{
    TestClock() = std::move(clock);
}

void Pause(int milliseconds)
{
    if (TestPause())
        TestPause()(milliseconds);
    else
        detail::SystemPause(milliseconds);
}

void SetPauseForTesting(std::function<void(int milliseconds)> pause)
{
    TestPause() = std::move(pause);
}

} // namespace plat
