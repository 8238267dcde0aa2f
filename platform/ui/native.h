// Between the platform-free part of the UI classes (platform/ui/*.cpp) and the
// toolkit side beneath them (platform/qt/ on Linux). Included by those sources only.
#pragma once

#include "platform/ui/forms.h"

#include <functional>
#include <vector>

namespace plat::ui {

// Runs an event handler of the user interface through the application's exception
// box (ShowMessage when there is no application object).
void RunEvent(const std::function<void()>& handler);

// The controls of a form in tab order, the content of a container in its place.
std::vector<const TControl*> TabOrder(const TWinControl& form);

} // namespace plat::ui

// What the toolkit side provides besides the members of the classes.
namespace plat::ui::native {

// Ends every message box that is open now.
void CloseOpenMessageBoxes();

} // namespace plat::ui::native
