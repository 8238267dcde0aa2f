// The clock, behind a seam so that tests can fix the time.
#pragma once

#include <functional>

struct TDateTimeParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

namespace plat {
// Current local date and time.
TDateTimeParts Now();
// Test seam: replaces the clock; an empty function restores the system clock.
void SetClockForTesting(std::function<TDateTimeParts()> clock);
} // namespace plat
