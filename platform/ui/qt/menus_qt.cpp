// TPopupMenu and TMenuItem over QMenu and QAction.
#include "platform/ui/qt/ui_qt.h"

#include "platform/ui/menus.h"
#include "platform/ui/testing.h"

#include <QAction>
#include <QMenu>

namespace plat::ui::detail {
// The menu is held by value and is destroyed together with the popup menu.
struct MenuImpl {
    QMenu menu;
};
struct MenuItemImpl {
    QAction action;
};
} // namespace plat::ui::detail

TMenuItem::TMenuItem() : impl_(std::make_unique<plat::ui::detail::MenuItemImpl>())
{
    // A chosen action goes through testing::Choose, the same path a test uses to pick an item.
    QObject::connect(&impl_->action, &QAction::triggered,
                     [this] { plat::ui::testing::Choose(*this); });
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const String& text)
{
    caption_ = text;
    // The caption is stored as well as set on the action.
    impl_->action.setText(plat::qt::ToQ(text));
}

TPopupMenu::TPopupMenu() : impl_(std::make_unique<plat::ui::detail::MenuImpl>())
{
    impl_->menu.setFont(plat::qt::FormFont());
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    // The menu only references the item's action and does not own it; the item owns it.
    impl_->menu.addAction(&item->Impl().action);
}

void TPopupMenu::Popup(int x, int y)
{
    // popup returns at once without waiting for a choice; x and y are global screen coordinates.
    impl_->menu.popup(QPoint(x, y));
}

namespace plat::ui::testing {
bool MenuOpen(const TPopupMenu& menu)
{
    return menu.Impl().menu.isVisible();
}

void CloseMenu(TPopupMenu& menu)
{
    menu.Impl().menu.hide();
}
} // namespace plat::ui::testing
