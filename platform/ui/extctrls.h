// Panel, radio group, timer and tray icon.
#pragma once

#include "platform/ui/forms.h"

#include <memory>
#include <vector>

class TImageList;
class TPopupMenu;

// A container with a lowered bevel and no caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
};

// A group of radio buttons without caption, one per item, stacked in one column.
class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height) override;
    void SetItems(const std::vector<String>& items);
    int ItemCount() const;
    // -1 when no item is selected.
    int ItemIndex() const;
    // Clamped to -1 ... count - 1; fires no event.
    void SetItemIndex(int value);
};

namespace plat::ui::detail {
struct TimerImpl;
struct TrayIconImpl;
} // namespace plat::ui::detail

// Fires OnTimer every Interval milliseconds while enabled, to the millisecond (no
// tolerance for grouping timers). Enabling starts the countdown anew; so does
// changing the interval while enabled.
class TTimer : public TComponent {
public:
    TTimer();
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    int Interval() const { return interval_; }
    void SetInterval(int value);

    TNotifyEvent OnTimer;

    plat::ui::detail::TimerImpl& Impl() const { return *impl_; }

private:
    void Restart();
    std::unique_ptr<plat::ui::detail::TimerImpl> impl_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// The program's icon in the notification area. It first shows the application's
// icon; with Animate on it steps through the images of Icons once a second. Its
// tooltip is the application title. Releasing the right mouse button over it opens
// PopupMenu after the application has been brought to the foreground; left clicks
// do nothing. Where the desktop offers no notification area the program runs on
// without it, and says so once on standard error.
class TTrayIcon : public TComponent {
public:
    TTrayIcon();
    ~TTrayIcon() override;
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Animate() const { return animate_; }
    void SetAnimate(bool value);
    void SetIcons(TImageList* icons);
    void SetPopupMenu(TPopupMenu* menu);
    TPopupMenu* PopupMenu() const { return menu_; }
    // The image the icon shows now: -1 for the application's icon, else the index
    // into Icons.
    int IconIndex() const { return iconIndex_; }
    String Hint() const;

    plat::ui::detail::TrayIconImpl& Impl() const { return *impl_; }

private:
    friend struct plat::ui::detail::TrayIconImpl;
    void Step();
    void Refresh();
    std::unique_ptr<plat::ui::detail::TrayIconImpl> impl_;
    TImageList* icons_ = nullptr;
    TPopupMenu* menu_ = nullptr;
    bool visible_ = false;
    bool animate_ = false;
    int iconIndex_ = -1;
};
