// TTrayIcon over QSystemTrayIcon.
#include "platform/ui/qt/ui_qt.h"

#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <cstdio>

namespace plat::qt {

// The application's windows come to the front: the main form when it is shown, else
// another shown window of the application (a message box of a cycle). With none
// shown there is nothing to raise here; the menu takes the input itself when it opens.
void BringApplicationForward()
{
    plat::ui::RunForegroundHook();
    QWidget* window = nullptr;
    if (TForm* main = plat::ui::ShownMainForm()) {
        window = main->Impl().widget.data();
    } else {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
                window = w;
                break;
            }
        }
    }
    if (!window) return;
    window->raise();
    window->activateWindow();
}

void OpenTrayMenu(TTrayIcon& icon)
{
    TPopupMenu* menu = icon.PopupMenu();
    if (!menu) return;
    // Always first, whether a window is shown or not: on Windows that is what lets
    // the menu close when the user clicks elsewhere.
    BringApplicationForward();
    const QPoint at = QCursor::pos();
    menu->Popup(at.x(), at.y());
}

} // namespace plat::qt

namespace plat::ui::testing {

void OpenTrayMenu(TTrayIcon& icon)
{
    plat::qt::OpenTrayMenu(icon);
}

} // namespace plat::ui::testing

namespace plat::ui::detail {

TrayIconImpl::TrayIconImpl(TTrayIcon* o) : owner(o)
{
    animation.setInterval(1000);
    QObject::connect(&animation, &QTimer::timeout, [this] { Step(); });
    // On X11 the menu opens when the right button is released (the application's
    // event filter sees that); other tray hosts report only the context request.
    QObject::connect(&tray, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason why) {
                         if (why == QSystemTrayIcon::Context &&
                             QGuiApplication::platformName() != QLatin1String("xcb"))
                             plat::qt::OpenTrayMenu(*owner);
                     });
}

} // namespace plat::ui::detail

TTrayIcon::TTrayIcon() : impl_(std::make_unique<plat::ui::detail::TrayIconImpl>(this))
{
    plat::ui::TrayIcons().push_back(this);
}

TTrayIcon::~TTrayIcon()
{
    std::erase(plat::ui::TrayIcons(), this);
    impl_->animation.stop();
    impl_->tray.hide();
}

void TTrayIcon::SetIcons(TImageList* icons)
{
    icons_ = icons;
    Refresh();
}

void TTrayIcon::SetAnimate(bool value)
{
    animate_ = value;
    if (animate_ && visible_)
        impl_->animation.start();
    else
        impl_->animation.stop();
}

void TTrayIcon::SetVisible(bool value)
{
    visible_ = value;
    if (!value) {
        impl_->animation.stop();
        impl_->tray.hide();
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "%s\n",
                         "morvek-csv: Die Arbeitsfläche bietet keinen Infobereich; das Programm "
                         "läuft ohne Symbol weiter.");
            std::fflush(stderr);
        }
    }
    Refresh();
    impl_->tray.show(); // appears as soon as a notification area exists
    if (animate_) impl_->animation.start();
}

void TTrayIcon::Refresh()
{
    TPixelImage image;
    if (icons_ && iconIndex_ >= 0 && iconIndex_ < icons_->Count())
        image = (*icons_)[iconIndex_];
    else if (Application)
        image = Application->Icon();
    impl_->tray.setIcon(plat::qt::ToIcon(image));
    impl_->tray.setToolTip(plat::qt::ToQ(Hint()));
}
