// Message boxes.
//
// ShowMessage shows the plain modal message box with an OK button and returns once
// it has been acknowledged. The box itself is drawn by whatever presenter is
// installed: the desktop UI installs a real box; without one (command-line tools)
// the text goes to standard error. Tests install a hook that sees every box.
#pragma once

#include "platform/core/types.h"

#include <functional>

using MessagePresenter = std::function<void(const String& text)>;

void ShowMessage(const String& text);

namespace plat {
// Installs the presenter of the message boxes (the UI does this at start).
void SetMessagePresenter(MessagePresenter presenter);
// Test seam: while set, every message box is handed to the hook instead of being
// shown; the hook runs while the box would be open (it may process events, answer
// nothing and return to "acknowledge" the box). Empty restores the presenter.
void SetMessageBoxHook(MessagePresenter hook);
} // namespace plat
