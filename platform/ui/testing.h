// Seams for tests of the user interface.
#pragma once

#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <functional>
#include <vector>

namespace plat::ui::testing {
// Fires the timer's event as its countdown running out does (the exception box
// catches what escapes), whether or not it is enabled.
void FireTimer(TTimer& timer);
// Whether the timer's countdown runs now.
bool TimerCounting(const TTimer& timer);
// Whether the timer fires when its interval has run out, to the millisecond, rather
// than within a tolerance the system may use to group timers.
bool TimerPrecise(const TTimer& timer);
// Chooses the menu item, or presses the button, as the user does (the exception box
// catches what escapes).
void Choose(TMenuItem& item);
// The tray icons that exist now, in the order they were made.
std::vector<TTrayIcon*> TrayIconsNow();
// Opens the tray icon's menu as releasing the right mouse button over the icon does.
void OpenTrayMenu(TTrayIcon& icon);
// Runs whenever the application is brought to the foreground (the tray icon does it
// before its menu opens); an empty function removes it.
void SetForegroundHook(std::function<void()> hook);
// Whether the menu is open now, and closes it.
bool MenuOpen(const TPopupMenu& menu);
void CloseMenu(TPopupMenu& menu);
void Press(TButton& button);
// Clicks the check box as the user does (only while enabled).
void Press(TCheckBox& box);
// Sends a key press to the form as the keyboard does.
enum class Key { Escape, Return, Enter };
void PressKey(TForm& form, Key key);
// The names of the controls that take the focus, in tab order.
std::vector<String> TabChain(TForm& form);
// Whether the control's widget is shown on screen now.
bool OnScreen(const TControl& control);
// The text shown by a label or the caption of a control, whichever applies.
String TextOf(const TControl& control);
// Runs the code once the message loop that runs (a modal show, a message box, the
// application's loop) next handles its messages.
void Soon(std::function<void()> code);
} // namespace plat::ui::testing
