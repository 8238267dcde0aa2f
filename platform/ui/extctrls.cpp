// The platform-free part of the timer, the tray icon and the menu items: what the
// side beneath them (Restart, Refresh) does not need to know.
#include "platform/ui/extctrls.h"
#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/native.h"
#include "platform/ui/testing.h"

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    Restart();
}

void TTimer::SetInterval(int value)
{
    interval_ = value;
    Restart();
}

void TTrayIcon::Step()
{
    const int count = icons_ ? icons_->Count() : 0;
    if (count == 0) return;
    iconIndex_ = (iconIndex_ + 1) % count;
    Refresh();
}

namespace plat::ui::testing {

void FireTimer(TTimer& timer)
{
    // After the session's end no further event starts work.
    if (Application && Application->SessionEnded()) return;
    RunEvent([&timer] {
        if (timer.OnTimer) timer.OnTimer(&timer);
    });
}

void Choose(TMenuItem& item)
{
    RunEvent([&item] { item.Click(); });
}

} // namespace plat::ui::testing
