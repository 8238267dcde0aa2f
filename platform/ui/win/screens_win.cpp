// The monitors' work areas on Windows, the primary one first.
#include "platform/ui/screens.h"

#include "platform/core/win/win32.h"

namespace plat::ui {
namespace {

// Called by EnumDisplayMonitors once per monitor, with areas holding the caller's vector.
// Returning TRUE on every path lets the walk go on, so a monitor whose info cannot be read is just
// skipped.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& list = *reinterpret_cast<std::vector<TScreenRect>*>(areas);
    const TScreenRect area{info.rcWork.left, info.rcWork.top, info.rcWork.right,
                           info.rcWork.bottom};
    // The primary goes to the front wherever it comes in the walk: monitors seen as B, P, C give
    // P, B, C.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        list.insert(list.begin(), area);
    else
        list.push_back(area);
    return TRUE;
}

} // namespace

std::vector<TScreenRect> MonitorWorkAreas()
{
    std::vector<TScreenRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

} // namespace plat::ui
