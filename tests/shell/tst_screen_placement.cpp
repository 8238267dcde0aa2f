// A stored placement that no monitor would show (a second monitor gone) is moved onto
// one: the rule on a table of monitors, and the window with such a placement.
#include "platform/ui/screens.h"
#include "shell_support.h"

namespace shelltest {
namespace {

using plat::ui::KeptOnAScreen;
using plat::ui::TScreenRect;

// One row of the rule's table: the frame as stored, the monitors' work areas, whether the window
// is maximized, and the frame expected back.
struct FitCase {
    const char* name;
    TScreenRect frame;
    std::vector<TScreenRect> areas; // the primary first
    bool maximized;
    TScreenRect kept;
};

// Two monitors side by side, the primary on the left, both less a taskbar below.
const TScreenRect kPrimary{0, 0, 1920, 1040};
// The right monitor's area is 1280 wide and 984 high, smaller than the primary's 1920 by 1040.
const TScreenRect kRight{1920, 0, 3200, 984};
// A monitor left of the primary and above it.
const TScreenRect kLeftAbove{-1280, -1024, 0, -40};

TEST(KeptOnAScreen, MovesOntoTheNearestMonitorKeepingTheSizeWhereItFits)
{
    // Frames are left, top, right, bottom. A frame off every monitor keeps its size and is pushed
    // only as far as needed: 2000..2500 onto the primary ends at its right edge, giving
    // 1420..1920. A frame 1200 high on the 984-high right monitor is cut to 0..984, and 2400 by
    // 1400 shrinks to 1920 by 1040. The sliver at -450..50 moves to 0..500, and a top of 1030
    // rises so that the bottom is 1040, giving 540. Maximized goes to the primary even when
    // another monitor is nearer. With no monitors, the frame comes back unchanged.
    const FitCase cases[] = {
        {"on the primary: stays",
         {100, 80, 600, 580},
         {kPrimary, kRight},
         false,
         {100, 80, 600, 580}},
        {"on the second monitor: stays",
         {2000, 100, 2500, 600},
         {kPrimary, kRight},
         false,
         {2000, 100, 2500, 600}},
        {"across both, title bar on one: stays",
         {1700, 10, 2200, 510},
         {kPrimary, kRight},
         false,
         {1700, 10, 2200, 510}},
        {"on a monitor left above, which is there: stays",
         {-900, -800, -400, -300},
         {kPrimary, kLeftAbove},
         false,
         {-900, -800, -400, -300}},
        {"the right monitor gone: onto the primary, at its right edge",
         {2000, 100, 2500, 600},
         {kPrimary},
         false,
         {1420, 100, 1920, 600}},
        {"the monitor left above gone: into the primary's corner",
         {-900, -800, -400, -300},
         {kPrimary},
         false,
         {0, 0, 500, 500}},
        {"far off to the right: onto the nearest, the right one",
         {9000, 300, 9500, 800},
         {kPrimary, kRight},
         false,
         {2700, 300, 3200, 800}},
        {"far below the right monitor: onto it, shrunk to its height",
         {2800, 5000, 3100, 6200},
         {kPrimary, kRight},
         false,
         {2800, 0, 3100, 984}},
        {"title bar above the top edge: down to it",
         {300, -300, 800, 200},
         {kPrimary},
         false,
         {300, 0, 800, 500}},
        {"title bar below the bottom edge: up into the area",
         {300, 1030, 800, 1530},
         {kPrimary},
         false,
         {300, 540, 800, 1040}},
        {"only a sliver of 50 pixels on the primary: moved in",
         {-450, 100, 50, 600},
         {kPrimary},
         false,
         {0, 100, 500, 600}},
        {"larger than the monitor, off screen: as large as the monitor",
         {5000, 0, 7400, 1400},
         {kPrimary},
         false,
         {0, 0, 1920, 1040}},
        {"maximized, off screen: onto the primary, not the nearest",
         {9000, 300, 9500, 800},
         {kPrimary, kRight},
         true,
         {1420, 300, 1920, 800}},
        {"maximized, on the second monitor: stays there",
         {2000, 100, 2500, 600},
         {kPrimary, kRight},
         true,
         {2000, 100, 2500, 600}},
        {"no monitor known: as it is", {9000, 300, 9500, 800}, {}, false, {9000, 300, 9500, 800}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TScreenRect kept = KeptOnAScreen(c.frame, c.areas, c.maximized);
        // Prints the four edges on failure, so a wrong frame shows its numbers beside the case
        // name.
        EXPECT_EQ(kept, c.kept) << kept.Left << "," << kept.Top << "," << kept.Right << ","
                                << kept.Bottom;
    }
}

using ScreenPlacement = ShellTest;

// The window's stored placement lies on a monitor that is gone: it shows on one.
TEST_F(ScreenPlacement, AStoredPlacementOffEveryMonitorShowsOnOne)
{
    // The dword values are hex. Left ffff8ad0 is -30000 as a signed 32-bit value, far off any
    // monitor; Top is 100, Width 500 and Height 470.
    testsupport::SetRegistryValues(FromUtf8(kForm15Key),
                                   "\"Maximized\"=dword:00000000\n\"Top\"=dword:00000064\n"
                                   "\"Left\"=dword:ffff8ad0\n\"Width\"=dword:000001f4\n"
                                   "\"Height\"=dword:000001d6\n");
    TForm15& f = Build();
    // At build the stored placement is applied unchanged; the move onto a monitor comes only after
    // FirstSecond.
    ASSERT_EQ(f.Left(), -30000) << "applied as stored";
    FirstSecond();
    const TScreenRect frame{f.Left(), f.Top(), f.Left() + f.Width(), f.Top() + f.Height()};
    // These are the real work areas of the machine running the test. The check therefore asks only
    // that some area reaches the frame, not where the frame lands.
    const std::vector<TScreenRect> areas = plat::ui::MonitorWorkAreas();
    ASSERT_FALSE(areas.empty());
    bool reachable = false;
    // Reaching any one area is enough.
    for (const TScreenRect& area : areas)
        reachable = reachable || plat::ui::Reachable(frame, area);
    EXPECT_TRUE(reachable) << frame.Left << "," << frame.Top;
}

} // namespace
} // namespace shelltest
