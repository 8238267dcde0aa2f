// The Qt side of the UI classes: what each opaque implementation holds, and the
// helpers the Qt sources share. Included by platform/ui/qt/*.cpp only.
#pragma once

#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/native.h"

#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QSocketNotifier;

namespace plat::qt {

inline QString ToQ(const String& text)
{
    return QString::fromStdU16String(text);
}
inline String FromQ(const QString& text)
{
    return text.toStdU16String();
}

// Tahoma 8 point (11 pixels high): the Tahoma-compatible font of the wine fonts when
// present, else Tahoma when installed, else the closest sans font.
QFont FormFont();
QIcon ToIcon(const TPixelImage& image);
// The widget controls are placed on.
QWidget* ContainerOf(TWinControl* parent);
// Shows a message box (the presenter the UI installs).
void PresentMessageBox(const String& text);
// Opens the tray icon's menu at the mouse position, after bringing the application
// to the foreground.
void OpenTrayMenu(TTrayIcon& icon);

// The form's window: a dialog that Escape and Enter do not close and whose close
// request (window manager, desktop) runs the form's Close.
class FormDialog : public QDialog {
public:
    explicit FormDialog(TForm* owner);
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm* owner_;
};

} // namespace plat::qt

namespace plat::ui::detail {

struct ControlImpl {
    explicit ControlImpl(QWidget* w) : widget(w) {}
    ~ControlImpl() { delete widget.data(); }
    QPointer<QWidget> widget;
    // Parts of a compound control (the buttons of a radio group).
    std::vector<QPointer<QWidget>> parts;
};

struct FormImpl {
    plat::qt::FormDialog* dialog = nullptr;
    QEventLoop* modalLoop = nullptr;
    TWindowState state = TWindowState::wsNormal;
    // The first widget of the tab order: it takes the focus when the window is shown.
    QPointer<QWidget> firstInTabOrder;
};

struct ApplicationImpl {
    std::unique_ptr<QApplication> ownedApp;
    QEventLoop* mainLoop = nullptr;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    std::unique_ptr<QObject> eventFilter;
    int signalFd = -1;
    int argc = 1;
    std::string argv0;
    char* argv[2] = {nullptr, nullptr};
};

struct TimerImpl {
    QTimer timer;
};

struct TrayIconImpl {
    explicit TrayIconImpl(TTrayIcon* owner);
    void Step() { owner->Step(); }
    TTrayIcon* owner;
    QSystemTrayIcon tray;
    QTimer animation;
};

} // namespace plat::ui::detail
