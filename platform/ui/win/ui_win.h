// The Win32 side of the UI classes: what each opaque implementation holds, and the
// helpers the Win32 sources share. Included by platform/ui/win/*_win.cpp only.
#pragma once

#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/native.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

#include <string>
#include <vector>

namespace plat::win {

// Messages of the program's own windows.
inline constexpr UINT kTrayMessage = WM_APP + 1; // the tray icon's callback
inline constexpr UINT kRunSoon = WM_APP + 2;     // lParam: a std::function<void()>* to run

// The application's hidden top-level window: owner of the timers, the tray icons and
// their menu, receiver of the session's end and of "TaskbarCreated". Top-level
// rather than message-only, since only top-level windows get the broadcasts.
HWND AppWindow();

// Registers the window class of forms and containers once.
const wchar_t* ContainerClass();

// Dots per inch of a window (96 when the system cannot tell), and a design value
// scaled by it.
int DpiOf(HWND hwnd);
inline int Scale(int value, int dpi)
{
    return ::MulDiv(value, dpi, 96);
}
// Tahoma 8 point at the given dpi (height -11 at 96), one font per dpi.
HFONT FormFont(int dpi);
// Puts a control's window at its design place, scaled to the dpi of its form.
void PlaceControl(TControl& control);

// An icon of the picture (32-bit colour with alpha); nullptr for an empty picture.
HICON ToIcon(const TPixelImage& image);

// The tray icon's callback and the re-created taskbar, from the application window.
void HandleTrayMessage(LPARAM lParam);
void ReAddTrayIcons();
// A timer of the application window ran out.
void HandleTimerMessage(UINT_PTR id);

// The program's form whose window this is, or nullptr.
TForm* FormOf(HWND hwnd);
// Gets, translates and dispatches one message; false when WM_QUIT came.
bool PumpOne();

// The application's step to the foreground before its tray menu opens (always: that
// is what makes the menu close when the user clicks elsewhere), with the tests' hook.
void BringApplicationForward();
// For the tests: a menu opened while this is set is marked open but not tracked
// (TrackPopupMenu would hold the test in its modal loop until the menu closes).
bool& LeaveMenusUntracked();

// The message box presenter the UI installs.
void PresentMessageBox(const String& text);

using ::win::FromWide;
using ::win::Wide;
String WindowText(HWND hwnd);

} // namespace plat::win

namespace plat::ui::detail {

enum class ControlKind { Form, Panel, Edit, CheckBox, Label, Button, RadioGroup };

struct ControlImpl {
    ControlImpl(ControlKind k, HWND h) : kind(k), hwnd(h) {}
    ~ControlImpl()
    {
        if (hwnd) ::DestroyWindow(hwnd);
    }
    ControlKind kind;
    HWND hwnd;
    TControl* owner = nullptr;
    // The design place, in pixels at 96 dpi.
    int left = 0, top = 0, width = 0, height = 0;
    // Parts of a compound control (the buttons of a radio group).
    std::vector<HWND> parts;
    // The font of a form or container (the system's classes keep their own).
    HFONT font = nullptr;
};

struct FormImpl {
    TWindowState state = TWindowState::wsNormal;
    int dpi = 96;
    bool modalLoopEnds = false;
    int modalLoops = 0;
};

struct ApplicationImpl {
    bool mainLoopEnds = false;
};

struct TimerImpl {
    UINT_PTR id = 0;
    bool counting = false;
};

struct TrayIconImpl {
    explicit TrayIconImpl(TTrayIcon* o) : owner(o) {}
    void Step() { owner->Step(); }
    TTrayIcon* owner;
    UINT id = 0;
    bool added = false;
    UINT_PTR animationTimer = 0;
    // The icons it shows, made once each: one per image of the list, the application's.
    std::vector<HICON> frames;
    HICON appIcon = nullptr;
    UINT lastEvent = 0;
};

} // namespace plat::ui::detail
