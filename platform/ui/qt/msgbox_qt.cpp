// The plain modal message box with an OK button, and the test seams of the controls.
#include "platform/ui/qt/ui_qt.h"

#include "platform/ui/testing.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace plat::qt {

namespace {
std::vector<QPointer<QMessageBox>>& OpenBoxes()
{
    // A QPointer becomes null if its box is destroyed.
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}
} // namespace

void PresentMessageBox(const String& text)
{
    // Once the session ends, boxes are no longer shown.
    if (Application && Application->SessionEnded()) return;
    // Modal to the main window when it is shown; the tray icon and its menu stay
    // usable while the box waits.
    TForm* main = plat::ui::ShownMainForm();
    // Without a shown main form the box has no parent.
    QWidget* parent = main ? main->Impl().widget.data() : nullptr;
    QMessageBox box(QMessageBox::NoIcon, ToQ(Application ? Application->Title() : String()),
                    ToQ(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(FormFont());
    // Window modality blocks only the parent window, not the tray icon or its menu.
    box.setWindowModality(Qt::WindowModal);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // The box is registered before exec, so CloseOpenMessageBoxes can end it while exec waits. It
    // is removed again once exec returns.
    OpenBoxes().emplace_back(&box);
    box.exec();
    auto& boxes = OpenBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), QPointer<QMessageBox>(&box)), boxes.end());
}

} // namespace plat::qt

namespace plat::ui::native {

void CloseOpenMessageBoxes()
{
    // done ends each box's exec loop as if OK were pressed; destroyed boxes are skipped.
    for (const auto& box : plat::qt::OpenBoxes())
        if (box) box->done(QMessageBox::Ok);
}

} // namespace plat::ui::native

namespace plat::ui::testing {

void Press(TCheckBox& box)
{
    // Acts like a user click: a disabled box is ignored, and click emits clicked, so OnClick runs
    // through RunEvent.
    if (auto* w = static_cast<QCheckBox*>(box.Impl().widget.data()); w && w->isEnabled())
        w->click();
}

void PressKey(TForm& form, Key key)
{
    // Escape and Return map to their own keys; any other key becomes Enter.
    const int code = key == Key::Escape   ? Qt::Key_Escape
                     : key == Key::Return ? Qt::Key_Return
                                          : Qt::Key_Enter;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    // sendEvent delivers the key synchronously to FormDialog::keyPressEvent.
    QCoreApplication::sendEvent(form.Impl().widget.data(), &press);
}

std::vector<String> TabChain(TForm& form)
{
    std::vector<String> names;
    // Walk Qt's focus chain and name each widget by its control.
    std::vector<std::pair<QWidget*, const TControl*>> owners;
    // A depth-first walk over the controls pairs each widget and each part with the control that
    // owns it.
    std::vector<const TWinControl*> stack{&form};
    while (!stack.empty()) {
        const TWinControl* c = stack.back();
        stack.pop_back();
        for (const TControl* child : c->Controls()) {
            owners.emplace_back(child->Impl().widget.data(), child);
            for (const auto& part : child->Impl().parts)
                owners.emplace_back(part.data(), child);
            if (auto* box = dynamic_cast<const TWinControl*>(child)) stack.push_back(box);
        }
    }
    // The tab order is applied first, so the chain and its first widget are current.
    form.ApplyTabOrder();
    QWidget* first = form.FormImplementation().firstInTabOrder.data();
    if (!first) return names;
    QWidget* w = first;
    const TControl* last = nullptr;
    for (int guard = 0; w && guard < 1000; ++guard, w = w->nextInFocusChain()) {
        // The focus chain is circular, so the walk ends on returning to the first widget, or after
        // 1000 steps.
        if (guard > 0 && w == first) break;
        if (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden()) continue;
        auto it =
            std::find_if(owners.begin(), owners.end(), [w](const auto& o) { return o.first == w; });
        // Skipped: widgets with no control, a control's further parts (a radio group is named
        // once), and invisible controls.
        if (it == owners.end() || it->second == last || !it->second->Visible()) continue;
        last = it->second;
        names.push_back(it->second->Name);
    }
    return names;
}

bool OnScreen(const TControl& control)
{
    return control.Impl().widget && control.Impl().widget->isVisible();
}

String TextOf(const TControl& control)
{
    QWidget* w = control.Impl().widget.data();
    // Labels, edits and buttons report their text; any other widget, such as a form, reports its
    // window title.
    if (auto* l = qobject_cast<QLabel*>(w)) return plat::qt::FromQ(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return plat::qt::FromQ(e->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return plat::qt::FromQ(b->text());
    if (w) return plat::qt::FromQ(w->windowTitle());
    return {};
}

} // namespace plat::ui::testing
