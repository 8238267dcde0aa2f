// The controls over the system's window classes: edit box, check box, label, button;
// panel and radio group in the program's container class.
#include "platform/ui/win/ui_win.h"

#include "platform/ui/stdctrls.h"

#include <algorithm>

using plat::ui::detail::ControlImpl;
using plat::ui::detail::ControlKind;

namespace {

HWND ParentWindow(TWinControl* parent)
{
    return parent ? parent->Impl().hwnd : nullptr;
}

// Control ids start above IDOK and IDCANCEL, which the dialog manager sends itself.
int NextId()
{
    // Every control and radio button draws from this one counter, so each child window gets its
    // own id; the first one handed out is 101.
    static int id = 100;
    return ++id;
}

// Each window starts at 0,0 with no size and no text; TControl's constructor places and shows it
// once it has a parent, and callers set the text afterwards.
std::unique_ptr<ControlImpl> Make(ControlKind kind, TWinControl* parent, const wchar_t* cls,
                                  DWORD style, DWORD exStyle = 0)
{
    HWND hwnd =
        ::CreateWindowExW(exStyle, cls, L"", WS_CHILD | style, 0, 0, 0, 0, ParentWindow(parent),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextId())),
                          ::GetModuleHandleW(nullptr), nullptr);
    return std::make_unique<ControlImpl>(kind, hwnd);
}

void PutText(const TControl& control, const String& text)
{
    ::SetWindowTextW(control.Impl().hwnd, plat::win::Wide(text).c_str());
}

String GetText(const TControl& control)
{
    return plat::win::WindowText(control.Impl().hwnd);
}

} // namespace

// ---- TEdit ----

TEdit::TEdit(TWinControl* parent)
    : TControl(parent, Make(ControlKind::Edit, parent, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL,
                            WS_EX_CLIENTEDGE))
{
}
String TEdit::Text() const
{
    return GetText(*this);
}
void TEdit::SetText(const String& text)
{
    PutText(*this, text);
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TWinControl* parent)
    : TControl(parent, Make(ControlKind::CheckBox, parent, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX))
{
}
String TCheckBox::Caption() const
{
    return GetText(*this);
}
void TCheckBox::SetCaption(const String& text)
{
    // The text goes in first, because PlaceControl measures the window's current caption to work
    // out how wide the check box must be.
    PutText(*this, text);
    plat::win::PlaceControl(*this);
}
void TCheckBox::SetBounds(int left, int top, int width, int height)
{
    // TControl::SetBounds stores the design place and calls PlaceControl, which keeps the check
    // box at least as wide as its caption needs.
    TControl::SetBounds(left, top, width, height);
}
bool TCheckBox::Checked() const
{
    return ::SendMessageW(Impl().hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TCheckBox::SetChecked(bool value)
{
    // An unchanged state returns early, so OnClick fires only on a real change. BM_SETCHECK sends
    // no BN_CLICKED, so the handler is called below.
    if (Checked() == value) return;
    ::SendMessageW(Impl().hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // It is called directly, not through RunEvent as a user's click is, so what the handler throws
    // reaches the caller of SetChecked.
    if (OnClick) OnClick(this);
}

// ---- TLabel ----
// A disabled static control draws its text greyed. One line, never wrapped, as a
// label of the design draws it.

TLabel::TLabel(TWinControl* parent)
    : TControl(parent, Make(ControlKind::Label, parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX))
{
}
String TLabel::Caption() const
{
    return GetText(*this);
}
void TLabel::SetCaption(const String& text)
{
    // The label is placed again after its text changes, so that a longer caption widens it.
    PutText(*this, text);
    plat::win::PlaceControl(*this);
}
void TLabel::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
}

// ---- TButton ----
// BS_PUSHBUTTON, never BS_DEFPUSHBUTTON: no button is the default one.

TButton::TButton(TWinControl* parent)
    : TControl(parent, Make(ControlKind::Button, parent, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON))
{
}
String TButton::Caption() const
{
    return GetText(*this);
}
// A button keeps its design size whatever its caption. Only labels and check boxes are placed
// again.
void TButton::SetCaption(const String& text)
{
    PutText(*this, text);
}

// ---- TPanel ----

TPanel::TPanel(TWinControl* parent)
    : TWinControl(parent, Make(ControlKind::Panel, parent, plat::win::ContainerClass(),
                               WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT))
{
}

// ---- TRadioGroup ----

namespace {

// Stacks the buttons in one column over the group's design height, scaled to the
// dpi of its form.
void LayOut(ControlImpl& impl)
{
    const int count = static_cast<int>(impl.parts.size());
    // With no window or no buttons there is nothing to place.
    if (!impl.hwnd || count == 0) return;
    const int dpi = plat::win::DpiOf(::GetAncestor(impl.hwnd, GA_ROOT));
    using plat::win::Scale;
    for (int i = 0; i < count; ++i) {
        // RadioButtonPlace works in design units from the group's stored width and height; Scale
        // turns the result into pixels for the form's dpi.
        const auto place = plat::ui::RadioButtonPlace(i, count, impl.width, impl.height);
        ::SetWindowPos(impl.parts[static_cast<std::size_t>(i)], nullptr, Scale(place.left, dpi),
                       Scale(place.top, dpi), Scale(place.width, dpi), Scale(place.height, dpi),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

TRadioGroup::TRadioGroup(TWinControl* parent)
    : TControl(parent, Make(ControlKind::RadioGroup, parent, plat::win::ContainerClass(),
                            WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT))
{
}

void TRadioGroup::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    // The buttons' places derive from the group's design size, so they are stacked again whenever
    // it changes.
    LayOut(Impl());
}

void TRadioGroup::SetItems(const std::vector<String>& items)
{
    // The old buttons are destroyed and forgotten before new ones are made, so parts holds exactly
    // the current items.
    for (HWND part : Impl().parts)
        ::DestroyWindow(part);
    Impl().parts.clear();
    const int dpi = plat::win::DpiOf(::GetAncestor(Impl().hwnd, GA_ROOT));
    bool first = true;
    for (const String& item : items) {
        // The first button opens the group and takes the tab stop; the arrow keys
        // move among the buttons.
        const DWORD style =
            WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0);
        first = false;
        // Each button is a child of the group's window. Its user data points to the group's
        // ControlImpl, as TControl's constructor does for a single window.
        HWND button =
            ::CreateWindowExW(0, L"BUTTON", plat::win::Wide(item).c_str(), style, 0, 0, 0, 0,
                              Impl().hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextId())),
                              ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Impl()));
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(plat::win::FormFont(dpi)),
                       FALSE);
        // A new button follows the group's enabled state, as SetEnabled does for the buttons that
        // already exist.
        if (!Enabled()) ::EnableWindow(button, FALSE);
        Impl().parts.push_back(button);
    }
    // The buttons are laid out only once all of them exist, since their count decides each place.
    LayOut(Impl());
}

int TRadioGroup::ItemCount() const
{
    return static_cast<int>(Impl().parts.size());
}

int TRadioGroup::ItemIndex() const
{
    // This returns the first checked button. It returns -1 when none is checked or the group is
    // empty.
    for (int i = 0; i < ItemCount(); ++i)
        if (::SendMessageW(Impl().parts[static_cast<std::size_t>(i)], BM_GETCHECK, 0, 0) ==
            BST_CHECKED)
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int value)
{
    // Values are clamped: -1 or less clears every button, and a value past the end checks the last
    // one (3 items, 7 gives 2). With no items the range is -1 to -1.
    value = std::clamp(value, -1, ItemCount() - 1);
    // Every button is set explicitly, so at most the chosen one ends up checked.
    for (int i = 0; i < ItemCount(); ++i)
        ::SendMessageW(Impl().parts[static_cast<std::size_t>(i)], BM_SETCHECK,
                       i == value ? BST_CHECKED : BST_UNCHECKED, 0);
}
