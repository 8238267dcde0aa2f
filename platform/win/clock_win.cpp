// The clock on Windows: the local date and time from GetLocalTime.
#include "platform/clock.h"

#include "platform/win/win32.h"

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
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    TDateTimeParts parts;
    parts.Year = now.wYear;
    parts.Month = now.wMonth;
    parts.Day = now.wDay;
    parts.Hour = now.wHour;
    parts.Minute = now.wMinute;
    parts.Second = now.wSecond;
    parts.Millisecond = now.wMilliseconds;
    return parts;
}

void SetClockForTesting(std::function<TDateTimeParts()> clock)
{
    TestClock() = std::move(clock);
}

} // namespace plat
