// Popup menu and its items.
#pragma once

#include "platform/ui/forms.h"

#include <memory>
#include <vector>

namespace plat::ui::detail {
struct MenuImpl;
struct MenuItemImpl;
} // namespace plat::ui::detail

class TMenuItem : public TComponent {
public:
    TMenuItem();
    ~TMenuItem() override;
    String Caption() const { return caption_; }
    void SetCaption(const String& text);
    // Runs OnClick as choosing the item does (exceptions reach the caller).
    void Click();

    TNotifyEvent OnClick;

    plat::ui::detail::MenuItemImpl& Impl() const { return *impl_; }

private:
    std::unique_ptr<plat::ui::detail::MenuItemImpl> impl_;
    String caption_;
};

class TPopupMenu : public TComponent {
public:
    TPopupMenu();
    ~TPopupMenu() override;
    // Appends an item (not owned; it has to outlive the menu's use).
    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Opens the menu at a screen position.
    void Popup(int x, int y);

    plat::ui::detail::MenuImpl& Impl() const { return *impl_; }

private:
    std::unique_ptr<plat::ui::detail::MenuImpl> impl_;
    std::vector<TMenuItem*> items_;
};
