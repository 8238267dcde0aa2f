// TApplication over QApplication: the toolkit's application, the message loop, the
// signals and the desktop's requests that end the session.
#include "platform/ui/qt/ui_qt.h"

#include "platform/core/dialogs.h"
#include "platform/ui/posix/signals_posix.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSessionManager>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

using plat::qt::FromQ;
using plat::qt::ToQ;

// Read once: the title asks for it every second, and once the program file has been
// replaced on disk the link names the old one as "... (deleted)".
const std::string& ProgramPath()
{
    static const std::string path = [] {
        char buffer[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0) return std::string("morvek-csv");
        return std::string(buffer, static_cast<std::size_t>(n));
    }();
    return path;
}

// Application-wide: the right mouse button released over the tray icon opens its
// menu, and a request of the desktop to quit counts as the session's end.
class ApplicationFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
            watched->inherits("QSystemTrayIconSys")) {
            for (TTrayIcon* icon : plat::ui::TrayIcons()) {
                if (icon->Visible()) {
                    plat::qt::OpenTrayMenu(*icon);
                    break;
                }
            }
            return true;
        }
        if (event->type() == QEvent::Quit && watched == qApp && Application) {
            Application->EndSession();
            return true;
        }
        return false;
    }
};

} // namespace

namespace plat::ui {

String TitleFromFileName(const String& fileName)
{
    QString name = ToQ(fileName);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return FromQ(name);
}

} // namespace plat::ui

TApplication::TApplication() : impl_(std::make_unique<plat::ui::detail::ApplicationImpl>())
{
    Application = this;
    if (qApp) QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    // Forms (with their tray icons) go before the toolkit's application.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    if (impl_->signalFd >= 0) plat::posix::RemoveSessionSignals();
    impl_->signalNotifier.reset();
    if (impl_->eventFilter && qApp) qApp->removeEventFilter(impl_->eventFilter.get());
    impl_->eventFilter.reset();
    plat::SetMessagePresenter({});
    impl_->ownedApp.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize()
{
    if (!qApp) {
        // The program reads no command line: the toolkit sees the program's name only.
        impl_->argv0 = ProgramPath();
        impl_->argv[0] = impl_->argv0.data();
        impl_->ownedApp = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (!icon_.Pixels.empty()) QApplication::setWindowIcon(plat::qt::ToIcon(icon_));
    plat::SetMessagePresenter(&plat::qt::PresentMessageBox);

    impl_->eventFilter = std::make_unique<ApplicationFilter>();
    qApp->installEventFilter(impl_->eventFilter.get());

    impl_->signalFd = plat::posix::InstallSessionSignals();
    if (impl_->signalFd >= 0) {
        impl_->signalNotifier =
            std::make_unique<QSocketNotifier>(impl_->signalFd, QSocketNotifier::Read);
        QObject::connect(impl_->signalNotifier.get(), &QSocketNotifier::activated, [this] {
            if (plat::posix::DrainSessionSignals(impl_->signalFd)) EndSession();
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, impl_->eventFilter.get(),
                     [this](QSessionManager&) { EndSession(); });
#endif
}

// The application's own loop: ending it leaves Qt's application running, so a
// close from inside a cycle ends the program once the cycle has returned.
void TApplication::RunMessageLoop()
{
    QEventLoop loop;
    impl_->mainLoop = &loop;
    loop.exec();
    impl_->mainLoop = nullptr;
}

void TApplication::ExitMessageLoop()
{
    if (impl_->mainLoop) impl_->mainLoop->exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::string TApplication::ExeName() const
{
    return ProgramPath();
}

void TApplication::SetIcon(TPixelImage icon)
{
    icon_ = std::move(icon);
    if (qApp) QApplication::setWindowIcon(plat::qt::ToIcon(icon_));
}
