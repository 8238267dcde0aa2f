#include "platform/ui/screens.h"

#include <algorithm>
#include <cstdint>

namespace plat::ui {
namespace {

// The square of the distance between two rectangles; 0 when they overlap or touch.
std::int64_t Distance2(const TScreenRect& a, const TScreenRect& b)
{
    const std::int64_t dx = std::max({0, b.Left - a.Right, a.Left - b.Right});
    const std::int64_t dy = std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
    return dx * dx + dy * dy;
}

// The frame moved (and where needed shrunk) into the area.
TScreenRect Inside(const TScreenRect& frame, const TScreenRect& area)
{
    const int width = std::min(frame.Width(), area.Width());
    const int height = std::min(frame.Height(), area.Height());
    const int left = std::clamp(frame.Left, area.Left, area.Right - width);
    const int top = std::clamp(frame.Top, area.Top, area.Bottom - height);
    return {left, top, left + width, top + height};
}

} // namespace

bool Reachable(const TScreenRect& frame, const TScreenRect& area)
{
    const int band = std::min(kTitleBand, frame.Height());
    if (frame.Top < area.Top || frame.Top + band > area.Bottom) return false;
    const int overlap = std::min(frame.Right, area.Right) - std::max(frame.Left, area.Left);
    return overlap > 0 && overlap >= std::min(kReachableWidth, frame.Width());
}

TScreenRect KeptOnAScreen(const TScreenRect& frame, const std::vector<TScreenRect>& workAreas,
                          bool maximized)
{
    if (workAreas.empty()) return frame;
    for (const TScreenRect& area : workAreas)
        if (Reachable(frame, area)) return frame;
    if (maximized) return Inside(frame, workAreas.front());
    // The nearest area; of areas at the same distance the one listed first.
    const TScreenRect* nearest = &workAreas.front();
    for (const TScreenRect& area : workAreas)
        if (Distance2(frame, area) < Distance2(frame, *nearest)) nearest = &area;
    return Inside(frame, *nearest);
}

} // namespace plat::ui
