// TPopupMenu and TMenuItem over a Win32 popup menu, opened by TrackPopupMenu on the
// application window.
#include "platform/ui/win/ui_win.h"

#include "platform/ui/menus.h"
#include "platform/ui/testing.h"

namespace plat::ui::detail {
struct MenuImpl {
    HMENU menu = ::CreatePopupMenu();
    bool open = false;
    ~MenuImpl() { ::DestroyMenu(menu); }
};
struct MenuItemImpl {};
} // namespace plat::ui::detail

TMenuItem::TMenuItem() : impl_(std::make_unique<plat::ui::detail::MenuItemImpl>()) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const String& text)
{
    caption_ = text;
}

TPopupMenu::TPopupMenu() : impl_(std::make_unique<plat::ui::detail::MenuImpl>()) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    // Item ids count from 1: TrackPopupMenu returns 0 when nothing was chosen.
    ::AppendMenuW(impl_->menu, MF_STRING, items_.size(), plat::win::Wide(item->Caption()).c_str());
}

void TPopupMenu::Popup(int x, int y)
{
    HWND owner = plat::win::AppWindow();
    // The owner in the foreground: otherwise the menu stays open when the user
    // clicks elsewhere.
    plat::win::BringApplicationForward();
    impl_->open = true;
    if (plat::win::LeaveMenusUntracked()) return;
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        impl_->menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
    impl_->open = false;
    ::PostMessageW(owner, WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= items_.size()) plat::ui::testing::Choose(*items_[chosen - 1]);
}

namespace plat::ui::testing {

bool MenuOpen(const TPopupMenu& menu)
{
    return menu.Impl().open;
}

void CloseMenu(TPopupMenu& menu)
{
    if (menu.Impl().open && !plat::win::LeaveMenusUntracked()) ::EndMenu();
    menu.Impl().open = false;
}
} // namespace plat::ui::testing
