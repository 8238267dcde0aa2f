// Between the platform-free part of the UI classes (platform/ui/*.cpp) and the
// toolkit side beneath them (platform/ui/qt/ on Linux, platform/ui/win/ on Windows).
// Included by those sources only.
#pragma once

#include "platform/ui/forms.h"

#include <functional>
#include <vector>

class TTrayIcon;

namespace plat::ui {

// Runs an event handler of the user interface through the application's exception
// box (ShowMessage when there is no application object).
void RunEvent(const std::function<void()>& handler);

// The controls of a form in tab order, the content of a container in its place.
std::vector<const TControl*> TabOrder(const TWinControl& form);

// The application's main form while it is shown, else nullptr.
TForm* ShownMainForm();

// The tray icons that exist now, in the order they were made: the toolkit side's
// constructor adds each one, its destructor takes it out.
std::vector<TTrayIcon*>& TrayIcons();
// The toolkit side calls this whenever it brings the application to the foreground:
// it runs the tests' hook (testing::SetForegroundHook), if one is set.
void RunForegroundHook();

// The place of button index of count in a radio group of the given size, in the
// group's own design pixels: one column over the group's height, each button
// centred in its row.
struct ButtonPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
ButtonPlace RadioButtonPlace(int index, int count, int groupWidth, int groupHeight);

} // namespace plat::ui

// What the toolkit side provides besides the members of the classes.
namespace plat::ui::native {

// Ends every message box that is open now.
void CloseOpenMessageBoxes();

} // namespace plat::ui::native
