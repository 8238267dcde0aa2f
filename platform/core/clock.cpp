// The clock and its test seam; the time itself comes from the system's side.
#include "platform/core/clock.h"
#include "platform/core/clocksource_p.h"

namespace {
std::function<TDateTimeParts()>& TestClock()
{
    static std::function<TDateTimeParts()> clock;
    return clock;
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

} // namespace plat
