// The clock on Linux: the local date and time from clock_gettime and localtime_r; the
// pause is nanosleep.
#include "platform/core/clocksource_p.h"

#include <cerrno>
#include <ctime>

namespace plat::detail {

TDateTimeParts SystemNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTimeParts parts;
    parts.Year = local.tm_year + 1900;
    parts.Month = local.tm_mon + 1;
    parts.Day = local.tm_mday;
    parts.Hour = local.tm_hour;
    parts.Minute = local.tm_min;
    parts.Second = local.tm_sec;
    parts.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return parts;
}

void SystemPause(int milliseconds)
{
    timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {}
}

} // namespace plat::detail
