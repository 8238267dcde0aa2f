// TControl, TWinControl and TForm over Qt widgets.
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/screens.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace plat::qt {

QFont FormFont()
{
    // The static local is built once, on the first call, and every later call returns that same
    // font.
    static const QFont font = [] {
        QString family;
        const QString wineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (QFile::exists(wineTahoma)) {
            // The id is negative when the font file cannot be registered.
            const int id = QFontDatabase::addApplicationFont(wineTahoma);
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).first();
        }
        // If the file is missing or unusable, an installed Tahoma is used, else the system's
        // general font.
        if (family.isEmpty() && QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            family = QStringLiteral("Tahoma");
        QFont f = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                   : QFont(family);
        f.setStyleHint(QFont::SansSerif);
        // A pixel size keeps the font's height independent of the screen's resolution.
        f.setPixelSize(11); // 8 point at 96 dots per inch
        return f;
    }();
    return font;
}

QIcon ToIcon(const TPixelImage& image)
{
    // An empty image gives a null icon. Otherwise Pixels is read row by row as ARGB: with width
    // 16, pixel (3,2) is index 35.
    if (image.Pixels.empty()) return {};
    QImage picture(image.Width, image.Height, QImage::Format_ARGB32);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            picture.setPixel(x, y, image.Pixels[static_cast<std::size_t>(y * image.Width + x)]);
    return QIcon(QPixmap::fromImage(picture));
}

QWidget* ContainerOf(TWinControl* parent)
{
    // A null parent yields null, so the new widget becomes a top-level window.
    return parent ? parent->Impl().widget.data() : nullptr;
}

// Created without a parent, so it is a top-level window. CustomizeWindowHint applies only the
// listed hints: a title bar and a context help button.
FormDialog::FormDialog(TForm* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowContextHelpButtonHint),
      owner_(owner)
{
}

void FormDialog::closeEvent(QCloseEvent* event)
{
    // The window manager or the desktop asks the window to close: the form decides.
    event->ignore();
    // The owner is copied so the queued code captures the form rather than the dialog.
    TForm* owner = owner_;
    plat::ui::RunEvent([owner] { owner->Close(); });
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the cancel button: Escape closes nothing.
    if (event->key() == Qt::Key_Escape) {
        // Ignoring Escape skips QDialog's handling, which would otherwise reject the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace plat::qt

using plat::qt::FromQ;
using plat::qt::ToQ;
using plat::ui::detail::ControlImpl;

// ---- TControl ----

TControl::TControl(TWinControl* parent, std::unique_ptr<ControlImpl> impl)
    : parent_(parent), impl_(std::move(impl))
{
    // The control registers itself with its parent; the destructor removes it again.
    if (parent_) parent_->children_.push_back(this);
    // Only child widgets are shown here. A form's top-level dialog stays hidden until Show.
    if (impl_->widget && parent_) impl_->widget->show();
}

// Here, where the widget's implementation is complete.
TControl::~TControl()
{
    if (parent_) {
        auto& list = parent_->children_;
        // Erase-remove drops every occurrence of this control from the parent's list.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // When the widget is gone, setters do nothing and the getters below return 0 or false.
    if (impl_->widget) impl_->widget->setGeometry(left, top, width, height);
}
int TControl::Left() const
{
    return impl_->widget ? impl_->widget->x() : 0;
}
int TControl::Top() const
{
    return impl_->widget ? impl_->widget->y() : 0;
}
int TControl::Width() const
{
    return impl_->widget ? impl_->widget->width() : 0;
}
int TControl::Height() const
{
    return impl_->widget ? impl_->widget->height() : 0;
}
bool TControl::Enabled() const
{
    return impl_->widget && impl_->widget->isEnabled();
}
void TControl::SetEnabled(bool value)
{
    if (impl_->widget) impl_->widget->setEnabled(value);
}
void TControl::SetVisible(bool value)
{
    // visible_ is kept even when there is no widget or parent to apply it to.
    visible_ = value;
    if (impl_->widget && parent_) impl_->widget->setVisible(value);
}

// ---- TForm ----

namespace {

std::unique_ptr<ControlImpl> MakeFormWidget(TForm* owner)
{
    auto* dialog = new plat::qt::FormDialog(owner);
    // Child widgets inherit the dialog's font and palette.
    dialog->setFont(plat::qt::FormFont());
    QPalette palette = dialog->palette();
    // The window background takes the button color; autoFillBackground makes the dialog paint it.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button)); // button face
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->setSizeGripEnabled(false);
    return std::make_unique<ControlImpl>(dialog);
}

// Shows the window in the state; a normal one is restored from a maximized or
// minimized state that Qt keeps while the window is hidden, as the Windows side's
// SW_SHOWNORMAL does.
void ShowInState(QDialog* dialog, TWindowState state)
{
    switch (state) {
    case TWindowState::wsMaximized:
        dialog->showMaximized();
        break;
    case TWindowState::wsMinimized:
        dialog->showMinimized();
        break;
    case TWindowState::wsNormal:
        dialog->showNormal();
        break;
    }
}

} // namespace

TForm::TForm()
    : TWinControl(nullptr, MakeFormWidget(this)),
      form_(std::make_unique<plat::ui::detail::FormImpl>())
{
    // MakeFormWidget created this widget as a FormDialog, so the static_cast holds.
    form_->dialog = static_cast<plat::qt::FormDialog*>(Impl().widget.data());
}

TForm::~TForm() = default;

String TForm::Caption() const
{
    return FromQ(form_->dialog->windowTitle());
}
void TForm::SetCaption(const String& text)
{
    form_->dialog->setWindowTitle(ToQ(text));
}
void TForm::SetClientSize(int width, int height)
{
    form_->dialog->resize(width, height);
}
int TForm::ClientWidth() const
{
    return form_->dialog->width();
}
int TForm::ClientHeight() const
{
    return form_->dialog->height();
}
bool TForm::Showing() const
{
    return form_->dialog->isVisible();
}

void TForm::ApplyTabOrder()
{
    QWidget* previous = nullptr;
    // A compound control enters the chain with each of its parts; any other control enters with
    // its widget. Null parts are skipped.
    for (const TControl* c : plat::ui::TabOrder(*this)) {
        std::vector<QWidget*> widgets;
        if (!c->Impl().parts.empty()) {
            for (const auto& part : c->Impl().parts)
                if (part) widgets.push_back(part.data());
        } else if (c->Impl().widget) {
            widgets.push_back(c->Impl().widget.data());
        }
        for (QWidget* w : widgets) {
            // Consecutive widgets are chained in turn, and the very first is recorded. An edit
            // followed by a two-button radio group gives edit, button 0, button 1.
            if (previous)
                QWidget::setTabOrder(previous, w);
            else
                form_->firstInTabOrder = w;
            previous = w;
        }
    }
}

void TForm::Show()
{
    ApplyTabOrder();
    QDialog* d = form_->dialog;
    // A window that no screen would show is moved onto one (plat::ui::KeptOnAScreen).
    if (!d->isVisible()) {
        // Right and bottom are exclusive: x 10 and width 300 give Left 10 and Right 310.
        const plat::ui::TScreenRect frame{d->x(), d->y(), d->x() + d->width(),
                                          d->y() + d->height()};
        const plat::ui::TScreenRect kept = plat::ui::KeptOnAScreen(
            frame, plat::ui::MonitorWorkAreas(), form_->state == TWindowState::wsMaximized);
        // The geometry changes only when KeptOnAScreen actually moved or shrank the frame.
        if (kept != frame) {
            d->move(kept.Left, kept.Top);
            d->resize(kept.Width(), kept.Height());
        }
    }
    // Without a focused control the first one of the tab order that can take the
    // focus gets it (the chain is circular; it starts there).
    if (!d->focusWidget()) {
        QWidget* w = form_->firstInTabOrder.data();
        // The walk stops when it reaches the dialog itself or after 1000 steps.
        for (int guard = 0; w && w != d && guard < 1000; ++guard, w = w->nextInFocusChain()) {
            // isEnabledTo(d) checks that every ancestor up to the dialog is enabled.
            if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden() && w->isEnabledTo(d)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    ShowInState(d, form_->state);
    d->activateWindow();
}

void TForm::Hide()
{
    // The state is saved only while the window is visible, because WindowState on a hidden window
    // returns this saved value.
    if (form_->dialog->isVisible()) form_->state = WindowState();
    form_->dialog->hide();
}

// Without Qt modality, so that the tray icon and its menu keep working.
void TForm::RunModalLoop()
{
    // exec blocks until EndModalLoop calls exit on the stored loop. The pointer is cleared
    // afterwards.
    QEventLoop loop;
    form_->modalLoop = &loop;
    loop.exec();
    form_->modalLoop = nullptr;
}

void TForm::EndModalLoop()
{
    // Does nothing when no modal loop is running.
    if (form_->modalLoop) form_->modalLoop->exit(0);
}

int TForm::Top() const
{
    return form_->dialog->y();
}
int TForm::Left() const
{
    return form_->dialog->x();
}
// The placement keeps the client size: the frame is known only once a window
// manager has framed the window.
int TForm::Width() const
{
    return ClientWidth();
}
int TForm::Height() const
{
    return ClientHeight();
}

TWindowState TForm::WindowState() const
{
    const QDialog* d = form_->dialog;
    // A hidden window reports the state saved by Hide or SetWindowState.
    if (!d->isVisible()) return form_->state;
    if (d->isMaximized()) return TWindowState::wsMaximized;
    if (d->isMinimized()) return TWindowState::wsMinimized;
    return TWindowState::wsNormal;
}

void TForm::SetTop(int value)
{
    form_->dialog->move(form_->dialog->x(), value);
}
void TForm::SetLeft(int value)
{
    form_->dialog->move(value, form_->dialog->y());
}
void TForm::SetWidth(int value)
{
    form_->dialog->resize(value, form_->dialog->height());
}
void TForm::SetHeight(int value)
{
    form_->dialog->resize(form_->dialog->width(), value);
}

void TForm::SetWindowState(TWindowState value)
{
    // A hidden window gets the new state when Show next runs.
    form_->state = value;
    if (form_->dialog->isVisible()) ShowInState(form_->dialog, value);
}
