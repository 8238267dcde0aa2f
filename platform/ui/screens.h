// The monitors a window can be shown on, and the rule that keeps a window where its
// user can reach it: a stored placement may name a monitor that is gone (a laptop
// taken from its dock), and the window has no system menu to bring it back by.
#pragma once

#include <vector>

namespace plat::ui {

// A rectangle of the screen in pixels: left and top inside, right and bottom outside.
struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TScreenRect&) const = default;
};

// The work areas of the monitors (without the taskbar), the primary one first; in
// the coordinates a form's Left and Top are given in. Per system.
std::vector<TScreenRect> MonitorWorkAreas();

// Whether a window with this frame can be reached on the work area: its title bar
// (the frame's top band) lies inside the area from top to bottom, over at least
// kReachableWidth pixels of its width (its whole width when it is narrower).
inline constexpr int kTitleBand = 20;
inline constexpr int kReachableWidth = 100;
bool Reachable(const TScreenRect& frame, const TScreenRect& workArea);

// Where a window with this frame is shown: where it is when some work area reaches
// it; otherwise moved onto the nearest work area (the primary one when it is to be
// maximized, since it maximizes on the monitor its frame is on), keeping its size
// where that fits and shrunk to the area where it does not. Without any work area it
// stays as it is.
TScreenRect KeptOnAScreen(const TScreenRect& frame, const std::vector<TScreenRect>& workAreas,
                          bool maximized);

} // namespace plat::ui
