// The clock and the pause, behind a seam so that tests can fix the time and pass
// over the waits.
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
// Waits for the given milliseconds (the file layer's retries wait through it).
void Pause(int milliseconds);
// Test seam: replaces the wait, which then gets the milliseconds asked for; an empty
// function restores the system's sleep.
void SetPauseForTesting(std::function<void(int milliseconds)> pause);
} // namespace plat
