// The plain modal message box with an OK button (MessageBoxW), and the test seams of
// the controls.
#include "platform/ui/win/ui_win.h"

#include "platform/ui/stdctrls.h"
#include "platform/ui/testing.h"

namespace plat::win {

void PresentMessageBox(const String& text)
{
    // Once the session ends, boxes are no longer shown.
    if (Application && Application->SessionEnded()) return;
    // Modal to the main window while it is shown. The box's own loop dispatches the
    // messages of the application window too, so the tray icon and its menu stay
    // usable while a box of the cycle waits.
    TForm* main = plat::ui::ShownMainForm();
    HWND owner = main ? main->Impl().hwnd : nullptr;
    const std::wstring title = Wide(Application ? Application->Title() : String());
    ::MessageBoxW(owner, Wide(text).c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND);
}

} // namespace plat::win

namespace {

BOOL CALLBACK AnswerBox(HWND hwnd, LPARAM)
{
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    if (std::wstring(name) == L"#32770")
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

} // namespace

namespace plat::ui::native {

void CloseOpenMessageBoxes()
{
    // The boxes of this thread are its windows of the dialog class; posting the OK
    // button's command ends each one (a click message is not reliable everywhere).
    ::EnumThreadWindows(::GetCurrentThreadId(), &AnswerBox, 0);
}

} // namespace plat::ui::native

namespace plat::ui::testing {

void Press(TCheckBox& box)
{
    // What a click does: the state flips, then BN_CLICKED reaches the parent.
    HWND hwnd = box.Impl().hwnd;
    if (!hwnd || !::IsWindowEnabled(hwnd)) return;
    ::SendMessageW(hwnd, BM_SETCHECK, box.Checked() ? BST_UNCHECKED : BST_CHECKED, 0);
    ::SendMessageW(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), BN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd));
}

void PressKey(TForm& form, Key key)
{
    // Through the message loop, as the keyboard's messages come.
    HWND form_hwnd = form.Impl().hwnd;
    HWND target = ::GetFocus();
    if (!target || (target != form_hwnd && !::IsChild(form_hwnd, target))) target = form_hwnd;
    const WPARAM vk = key == Key::Escape ? VK_ESCAPE : VK_RETURN;
    const LPARAM extended = key == Key::Enter ? (1 << 24) : 0; // the keypad's Enter
    ::PostMessageW(target, WM_KEYDOWN, vk, 1 | extended);
    ::PostMessageW(target, WM_CHAR, key == Key::Escape ? 0x1B : L'\r', 1 | extended);
    ::PostMessageW(target, WM_KEYUP, vk, 1 | extended | (3u << 30));
    if (Application) Application->ProcessMessages();
}

namespace {

// The windows that take the focus, in the order the dialog manager walks them.
void Walk(HWND parent, std::vector<HWND>& out)
{
    for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(w, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        if (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            Walk(w, out);
        else if (style & WS_TABSTOP)
            out.push_back(w);
    }
}

} // namespace

std::vector<String> TabChain(TForm& form)
{
    form.ApplyTabOrder();
    std::vector<HWND> windows;
    Walk(form.Impl().hwnd, windows);
    std::vector<String> names;
    const TControl* last = nullptr;
    for (HWND w : windows) {
        auto* impl =
            reinterpret_cast<plat::ui::detail::ControlImpl*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        if (!impl || !impl->owner || impl->owner == last) continue;
        last = impl->owner;
        names.push_back(last->Name);
    }
    return names;
}

bool OnScreen(const TControl& control)
{
    return control.Impl().hwnd && ::IsWindowVisible(control.Impl().hwnd);
}

String TextOf(const TControl& control)
{
    return plat::win::WindowText(control.Impl().hwnd);
}

} // namespace plat::ui::testing
