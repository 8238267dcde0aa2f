// The clock on Windows: the local date and time from GetLocalTime; the pause is Sleep.
#include "platform/core/clocksource_p.h"

#include "platform/core/win/win32.h"

namespace plat::detail {

TDateTimeParts SystemNow()
{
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

void SystemPause(int milliseconds)
{
    ::Sleep(static_cast<DWORD>(milliseconds));
}

} // namespace plat::detail
