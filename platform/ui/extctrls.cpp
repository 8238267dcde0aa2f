// The platform-free part of the timer, the tray icon, the image list and the menu
// items: what the side beneath them (Restart, Refresh) does not need to know, the
// register of the tray icons and the tests' seams that need no toolkit.
#include "platform/ui/extctrls.h"
#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/native.h"
#include "platform/ui/testing.h"

#include <utility>

namespace {

std::function<void()>& ForegroundHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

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

int TImageList::Add(TPixelImage image)
{
    images_.push_back(std::move(image));
    return Count() - 1;
}

void TTrayIcon::SetPopupMenu(TPopupMenu* menu)
{
    menu_ = menu;
}

String TTrayIcon::Hint() const
{
    return Application ? Application->Title() : String();
}

void TTrayIcon::Step()
{
    const int count = icons_ ? icons_->Count() : 0;
    if (count == 0) return;
    iconIndex_ = (iconIndex_ + 1) % count;
    Refresh();
}

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

namespace plat::ui {

std::vector<TTrayIcon*>& TrayIcons()
{
    static std::vector<TTrayIcon*> icons;
    return icons;
}

void RunForegroundHook()
{
    if (ForegroundHook()) ForegroundHook()();
}

} // namespace plat::ui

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

void Press(TButton& button)
{
    RunEvent([&button] { button.Click(); });
}

std::vector<TTrayIcon*> TrayIconsNow()
{
    return TrayIcons();
}

void SetForegroundHook(std::function<void()> hook)
{
    ForegroundHook() = std::move(hook);
}

} // namespace plat::ui::testing
