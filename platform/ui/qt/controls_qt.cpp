// The controls over Qt widgets: edit box, check box, label, button, panel, radio group.
#include "platform/ui/qt/ui_qt.h"

#include "platform/ui/stdctrls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using plat::qt::ContainerOf;
using plat::qt::FromQ;
using plat::qt::ToQ;
using plat::ui::detail::ControlImpl;

namespace {

// Casts the control's stored widget to W without checking, so W must be the widget type that
// control was created with. If the widget has already been destroyed, the QPointer yields null.
template <class W> W* WidgetOf(const TControl& control)
{
    return static_cast<W*>(control.Impl().widget.data());
}

// Creates the widget inside the parent's container widget; a null parent leaves it top-level.
// ControlImpl deletes the widget when it is destroyed.
template <class W> std::unique_ptr<ControlImpl> Make(TWinControl* parent)
{
    return std::make_unique<ControlImpl>(new W(ContainerOf(parent)));
}

// Widens a captioned widget whose caption needs more room than its width.
void GrowToCaption(QWidget* w)
{
    // Only ever widens the widget, never narrows it, and keeps the height. For example, width 50
    // with a size hint of 80 becomes 80.
    const int needed = w->sizeHint().width();
    if (needed > w->width()) w->resize(needed, w->height());
}

} // namespace

// ---- TEdit ----

TEdit::TEdit(TWinControl* parent) : TControl(parent, Make<QLineEdit>(parent)) {}
String TEdit::Text() const
{
    return FromQ(WidgetOf<QLineEdit>(*this)->text());
}
void TEdit::SetText(const String& text)
{
    WidgetOf<QLineEdit>(*this)->setText(ToQ(text));
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TWinControl* parent) : TControl(parent, Make<QCheckBox>(parent))
{
    // clicked is emitted by user clicks and by click(), but not by setChecked, so this handler
    // reports only those through RunEvent.
    QObject::connect(WidgetOf<QCheckBox>(*this), &QCheckBox::clicked, [this] {
        plat::ui::RunEvent([this] {
            if (OnClick) OnClick(this);
        });
    });
}
String TCheckBox::Caption() const
{
    return FromQ(WidgetOf<QCheckBox>(*this)->text());
}
void TCheckBox::SetCaption(const String& text)
{
    WidgetOf<QCheckBox>(*this)->setText(ToQ(text));
    GrowToCaption(WidgetOf<QCheckBox>(*this));
}
void TCheckBox::SetBounds(int left, int top, int width, int height)
{
    // The bounds are applied first, so a width narrower than the caption needs is widened
    // afterwards.
    TControl::SetBounds(left, top, width, height);
    GrowToCaption(WidgetOf<QCheckBox>(*this));
}
bool TCheckBox::Checked() const
{
    return WidgetOf<QCheckBox>(*this)->isChecked();
}
void TCheckBox::SetChecked(bool value)
{
    // An unchanged value returns early, so OnClick fires only on a real change. setChecked emits
    // no clicked, so OnClick is called directly here and not through RunEvent.
    if (Checked() == value) return;
    WidgetOf<QCheckBox>(*this)->setChecked(value);
    if (OnClick) OnClick(this);
}

// ---- TLabel ----

TLabel::TLabel(TWinControl* parent) : TControl(parent, Make<QLabel>(parent)) {}
String TLabel::Caption() const
{
    return FromQ(WidgetOf<QLabel>(*this)->text());
}
void TLabel::SetCaption(const String& text)
{
    auto* label = WidgetOf<QLabel>(*this);
    // Plain text keeps a caption containing markup from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQ(text));
    GrowToCaption(label);
}
void TLabel::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    GrowToCaption(WidgetOf<QLabel>(*this));
}

// ---- TButton ----

TButton::TButton(TWinControl* parent) : TControl(parent, Make<QPushButton>(parent))
{
    auto* button = WidgetOf<QPushButton>(*this);
    // With neither flag set, Enter in the form's dialog never presses this button as the default
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked,
                     [this] { plat::ui::RunEvent([this] { Click(); }); });
}
String TButton::Caption() const
{
    return FromQ(WidgetOf<QPushButton>(*this)->text());
}
void TButton::SetCaption(const String& text)
{
    WidgetOf<QPushButton>(*this)->setText(ToQ(text));
}

// ---- TPanel ----

namespace {
std::unique_ptr<ControlImpl> MakePanel(TWinControl* parent)
{
    auto* frame = new QFrame(ContainerOf(parent));
    // Gives a one-pixel lowered panel frame.
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); // lowered bevel
    frame->setLineWidth(1);
    return std::make_unique<ControlImpl>(frame);
}
} // namespace

// As a TWinControl, the panel's frame is what ContainerOf returns for controls placed on it.
TPanel::TPanel(TWinControl* parent) : TWinControl(parent, MakePanel(parent)) {}

// ---- TRadioGroup ----

namespace {

std::unique_ptr<ControlImpl> MakeRadioGroup(TWinControl* parent)
{
    auto* box = new QGroupBox(ContainerOf(parent));
    // The group is a non-widget QObject child of the box. The box owns it, and ButtonsOf finds it
    // again.
    new QButtonGroup(box);
    return std::make_unique<ControlImpl>(box);
}

QButtonGroup* ButtonsOf(const TControl& control)
{
    // Returns the group created in MakeRadioGroup; no other QButtonGroup is ever added under the
    // box.
    return WidgetOf<QGroupBox>(control)->findChild<QButtonGroup*>();
}

// Stacks the buttons in one column over the group's height.
void LayOut(ControlImpl& impl)
{
    QWidget* box = impl.widget.data();
    const int count = static_cast<int>(impl.parts.size());
    if (!box || count == 0) return;
    for (int i = 0; i < count; ++i) {
        if (QWidget* b = impl.parts[static_cast<std::size_t>(i)].data()) {
            // Each button's rectangle comes from its index, the count and the box size. Null parts
            // are skipped but still keep their slot in the column.
            const auto place = plat::ui::RadioButtonPlace(i, count, box->width(), box->height());
            b->setGeometry(place.left, place.top, place.width, place.height);
        }
    }
}

} // namespace

TRadioGroup::TRadioGroup(TWinControl* parent) : TControl(parent, MakeRadioGroup(parent)) {}

void TRadioGroup::SetBounds(int left, int top, int width, int height)
{
    // The button places depend on the box's width and height, so they are recomputed after every
    // resize.
    TControl::SetBounds(left, top, width, height);
    LayOut(Impl());
}

void TRadioGroup::SetItems(const std::vector<String>& items)
{
    auto* box = WidgetOf<QGroupBox>(*this);
    QButtonGroup* group = ButtonsOf(*this);
    // The previous buttons are deleted and the list emptied before new ones are added, so ids can
    // restart at 0.
    for (auto& part : Impl().parts)
        delete part.data();
    Impl().parts.clear();
    int id = 0;
    for (const String& item : items) {
        auto* button = new QRadioButton(ToQ(item), box);
        // The id equals the button's index in parts, which ItemIndex and SetItemIndex rely on.
        group->addButton(button, id++);
        // Buttons added to a box that is already shown stay hidden unless they are shown
        // explicitly.
        button->show();
        Impl().parts.emplace_back(button);
    }
    LayOut(Impl());
}

int TRadioGroup::ItemCount() const
{
    return static_cast<int>(Impl().parts.size());
}

int TRadioGroup::ItemIndex() const
{
    // Returns -1 when no button is checked.
    return ButtonsOf(*this)->checkedId();
}

void TRadioGroup::SetItemIndex(int value)
{
    // Out-of-range values are pulled into range: with 3 items, 7 becomes 2 and -5 becomes -1. With
    // no items the range is -1..-1.
    value = std::clamp(value, -1, ItemCount() - 1);
    QButtonGroup* group = ButtonsOf(*this);
    if (value < 0) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // switched off while clearing.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    // Checking one button lets the exclusive group uncheck the others. No clicked signal is
    // emitted.
    group->button(value)->setChecked(true);
}
