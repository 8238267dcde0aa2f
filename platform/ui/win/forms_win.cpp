// TControl, TWinControl and TForm over Win32 windows: the window definition's frame
// and styles, places scaled by the window's dpi, the tab order as the dialog manager
// reads it (the z-order), the placement as the outer frame.
#include "platform/ui/screens.h"
#include "platform/ui/win/ui_win.h"

#include "platform/ui/stdctrls.h"

#include <algorithm>
#include <map>

using plat::ui::detail::ControlImpl;
using plat::ui::detail::ControlKind;

namespace plat::win {

namespace {

ControlImpl* ImplOf(HWND hwnd)
{
    return reinterpret_cast<ControlImpl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Rescale(TWinControl& container)
{
    for (TControl* c : container.Controls()) {
        PlaceControl(*c);
        if (auto* inner = dynamic_cast<TWinControl*>(c)) Rescale(*inner);
    }
}

void PaintContainer(HWND hwnd, ControlImpl* impl)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    if (impl && impl->kind == ControlKind::Panel)
        ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT); // the lowered bevel
    else if (impl && impl->kind == ControlKind::RadioGroup)
        ::DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); // a group frame without caption
    ::EndPaint(hwnd, &ps);
}

void Command(HWND child, WORD code)
{
    ControlImpl* impl = child ? ImplOf(child) : nullptr;
    if (!impl || !impl->owner || code != BN_CLICKED) return;
    TControl* owner = impl->owner;
    if (impl->kind == ControlKind::CheckBox) {
        auto* box = static_cast<TCheckBox*>(owner);
        plat::ui::RunEvent([box] {
            if (box->OnClick) box->OnClick(box);
        });
    } else if (impl->kind == ControlKind::Button) {
        auto* button = static_cast<TButton*>(owner);
        plat::ui::RunEvent([button] { button->Click(); });
    }
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ControlImpl* impl = ImplOf(hwnd);
    switch (msg) {
    case WM_COMMAND:
        // IDOK and IDCANCEL of the dialog manager (lParam 0) press nothing.
        if (lParam) Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_PAINT:
        PaintContainer(hwnd, impl);
        return 0;
    case WM_CLOSE:
        // The user (Alt+F4), the desktop or taskkill asks the window to close: the
        // form decides.
        if (impl && impl->kind == ControlKind::Form) {
            TForm* form = static_cast<TForm*>(impl->owner);
            plat::ui::RunEvent([form] { form->Close(); });
        }
        return 0;
    case 0x02E0: // WM_DPICHANGED: the window moved to a monitor of another dpi
        if (impl && impl->kind == ControlKind::Form) {
            TForm* form = static_cast<TForm*>(impl->owner);
            form->FormImplementation().dpi = HIWORD(wParam);
            ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont(HIWORD(wParam))),
                           FALSE);
            Rescale(*form);
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_HELP:
        return TRUE; // the help icon: no help file
    case WM_SETFONT:
        if (impl) impl->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return impl ? reinterpret_cast<LRESULT>(impl->font) : 0;
    default:
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace

TForm* FormOf(HWND hwnd)
{
    if (!hwnd) return nullptr;
    ControlImpl* impl = ImplOf(hwnd);
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    if (!impl || std::wstring(name) != ContainerClass() || impl->kind != ControlKind::Form)
        return nullptr;
    return static_cast<TForm*>(impl->owner);
}

const wchar_t* ContainerClass()
{
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &ContainerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); // button face
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        wc.lpszClassName = L"MorvekCSVForm";
        ::RegisterClassExW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

int DpiOf(HWND hwnd)
{
    // Windows 10 and later; older systems have one dpi for every window.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    UINT dpi = getDpi && hwnd ? getDpi(hwnd) : 0;
    if (dpi == 0) {
        HDC screen = ::GetDC(nullptr);
        dpi = static_cast<UINT>(::GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    return dpi ? static_cast<int>(dpi) : 96;
}

HFONT FormFont(int dpi)
{
    static std::map<int, HFONT> fonts;
    HFONT& font = fonts[dpi];
    if (!font)
        font = ::CreateFontW(-Scale(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    return font;
}

namespace {

// The room a label's or check box's caption needs with the font, as the control
// draws it: the text's extent (a check box's text starts after its box) and the
// font's cell height. At 96 dpi the definition's widths are the captions' own; at
// any other dpi the font is drawn with glyphs hinted to widths that the extent does
// not always give (Wine draws Tahoma at 120 dpi up to 3 pixels wider than it
// measures), so the caption gets an average character's width to spare.
SIZE CaptionRoom(const ControlImpl& impl, HFONT font, int dpi)
{
    const std::wstring text = Wide(WindowText(impl.hwnd));
    HDC dc = ::GetDC(impl.hwnd);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(impl.hwnd, dc);
    int width = extent.cx;
    if (dpi != 96) width += metrics.tmAveCharWidth;
    if (impl.kind == ControlKind::CheckBox) width += Scale(18, dpi);
    return {width, metrics.tmHeight};
}

} // namespace

void PlaceControl(TControl& control)
{
    ControlImpl& impl = control.Impl();
    if (!impl.hwnd || impl.kind == ControlKind::Form) return;
    const int dpi = DpiOf(::GetAncestor(impl.hwnd, GA_ROOT));
    HFONT formFont = FormFont(dpi);
    int left = Scale(impl.left, dpi), top = Scale(impl.top, dpi);
    int width = Scale(impl.width, dpi), height = Scale(impl.height, dpi);
    // Labels and check boxes keep their design place where the caption fits in it
    // (with the real Tahoma at 96 dpi it does). Where the font needs more room they
    // grow to the right, and upwards from their scaled bottom edge: a label stands
    // right above its edit box, and at 120 and 144 dpi the font's cell is a pixel
    // higher than the scaled label, which would cut off the descenders.
    if (impl.kind == ControlKind::Label || impl.kind == ControlKind::CheckBox) {
        const SIZE room = CaptionRoom(impl, formFont, dpi);
        width = std::max<int>(width, room.cx);
        if (room.cy > height) {
            top = Scale(impl.top + impl.height, dpi) - room.cy;
            height = room.cy;
        }
    }
    ::SetWindowPos(impl.hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto font = reinterpret_cast<WPARAM>(formFont);
    ::SendMessageW(impl.hwnd, WM_SETFONT, font, TRUE);
    for (HWND part : impl.parts)
        ::SendMessageW(part, WM_SETFONT, font, TRUE);
}

} // namespace plat::win

using plat::win::Scale;

// ---- TControl ----

TControl::TControl(TWinControl* parent, std::unique_ptr<ControlImpl> impl)
    : parent_(parent), impl_(std::move(impl))
{
    impl_->owner = this;
    // A compound control's parts come later and mark themselves (TRadioGroup::SetItems).
    if (impl_->hwnd)
        ::SetWindowLongPtrW(impl_->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
    if (parent_) {
        parent_->children_.push_back(this);
        plat::win::PlaceControl(*this);
        ::ShowWindow(impl_->hwnd, SW_SHOWNA);
    }
}

TControl::~TControl()
{
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // A window destroyed with its parent already is not destroyed twice.
    if (impl_->hwnd && !::IsWindow(impl_->hwnd)) impl_->hwnd = nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    impl_->left = left;
    impl_->top = top;
    impl_->width = width;
    impl_->height = height;
    plat::win::PlaceControl(*this);
}

namespace {

// The control's window rectangle in its parent's client area, in 96-dpi pixels.
RECT DesignRect(const ControlImpl& impl)
{
    RECT rc{};
    if (!impl.hwnd) return rc;
    ::GetWindowRect(impl.hwnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(impl.hwnd), reinterpret_cast<POINT*>(&rc), 2);
    const int dpi = plat::win::DpiOf(::GetAncestor(impl.hwnd, GA_ROOT));
    return {::MulDiv(rc.left, 96, dpi), ::MulDiv(rc.top, 96, dpi), ::MulDiv(rc.right, 96, dpi),
            ::MulDiv(rc.bottom, 96, dpi)};
}

} // namespace

int TControl::Left() const
{
    return DesignRect(*impl_).left;
}
int TControl::Top() const
{
    return DesignRect(*impl_).top;
}
int TControl::Width() const
{
    const RECT rc = DesignRect(*impl_);
    return rc.right - rc.left;
}
int TControl::Height() const
{
    const RECT rc = DesignRect(*impl_);
    return rc.bottom - rc.top;
}
bool TControl::Enabled() const
{
    return impl_->hwnd && ::IsWindowEnabled(impl_->hwnd);
}
void TControl::SetEnabled(bool value)
{
    if (!impl_->hwnd) return;
    ::EnableWindow(impl_->hwnd, value ? TRUE : FALSE);
    for (HWND part : impl_->parts)
        ::EnableWindow(part, value ? TRUE : FALSE);
}
void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (impl_->hwnd && parent_) ::ShowWindow(impl_->hwnd, value ? SW_SHOWNA : SW_HIDE);
}

// ---- TForm ----

namespace {

constexpr DWORD kFormStyle = WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN; // no system menu
constexpr DWORD kFormExStyle = WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT;

std::unique_ptr<ControlImpl> MakeFormWindow()
{
    HWND hwnd = ::CreateWindowExW(kFormExStyle, plat::win::ContainerClass(), L"", kFormStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return std::make_unique<ControlImpl>(ControlKind::Form, hwnd);
}

HWND Hwnd(const TForm& form)
{
    return form.Impl().hwnd;
}

int ShowCommand(TWindowState state)
{
    switch (state) {
    case TWindowState::wsMaximized:
        return SW_SHOWMAXIMIZED;
    case TWindowState::wsMinimized:
        return SW_SHOWMINIMIZED;
    case TWindowState::wsNormal:
        break;
    }
    return SW_SHOWNORMAL;
}

} // namespace

TForm::TForm()
    : TWinControl(nullptr, MakeFormWindow()), form_(std::make_unique<plat::ui::detail::FormImpl>())
{
    form_->dpi = plat::win::DpiOf(Hwnd(*this));
    ::SendMessageW(Hwnd(*this), WM_SETFONT,
                   reinterpret_cast<WPARAM>(plat::win::FormFont(form_->dpi)), FALSE);
}

TForm::~TForm() = default;

String TForm::Caption() const
{
    return plat::win::WindowText(Hwnd(*this));
}
void TForm::SetCaption(const String& text)
{
    ::SetWindowTextW(Hwnd(*this), plat::win::Wide(text).c_str());
}
void TForm::SetClientSize(int width, int height)
{
    RECT rc{0, 0, Scale(width, form_->dpi), Scale(height, form_->dpi)};
    ::AdjustWindowRectEx(&rc, kFormStyle, FALSE, kFormExStyle);
    ::SetWindowPos(Hwnd(*this), nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
int TForm::ClientWidth() const
{
    RECT rc;
    ::GetClientRect(Hwnd(*this), &rc);
    return ::MulDiv(rc.right, 96, form_->dpi);
}
int TForm::ClientHeight() const
{
    RECT rc;
    ::GetClientRect(Hwnd(*this), &rc);
    return ::MulDiv(rc.bottom, 96, form_->dpi);
}
bool TForm::Showing() const
{
    return ::IsWindowVisible(Hwnd(*this));
}

namespace {

// Orders the windows of each container by the tab order: the dialog manager walks
// the z-order. Containers let it step into them; the rest follows the tab order.
void OrderWindows(const TWinControl& container)
{
    std::vector<const TControl*> children(container.Controls().begin(), container.Controls().end());
    std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
        const int ta = a->TabOrder() < 0 ? 1 << 30 : a->TabOrder();
        const int tb = b->TabOrder() < 0 ? 1 << 30 : b->TabOrder();
        return ta < tb;
    });
    HWND previous = HWND_TOP;
    for (const TControl* c : children) {
        HWND hwnd = c->Impl().hwnd;
        if (!hwnd) continue;
        ::SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = hwnd;
        if (auto* inner = dynamic_cast<const TWinControl*>(c)) OrderWindows(*inner);
    }
}

// Moves a window that no monitor would show onto one (see plat::ui::KeptOnAScreen).
void KeepOnAScreen(HWND hwnd, bool maximized);

} // namespace

void TForm::ApplyTabOrder()
{
    OrderWindows(*this);
}

void TForm::Show()
{
    ApplyTabOrder();
    HWND hwnd = Hwnd(*this);
    if (!::IsWindowVisible(hwnd)) KeepOnAScreen(hwnd, form_->state == TWindowState::wsMaximized);
    ::ShowWindow(hwnd, ShowCommand(form_->state));
    ::SetForegroundWindow(hwnd);
    // Without a focused control the first one of the tab order gets the focus.
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(hwnd, focus)) {
        if (HWND first = ::GetNextDlgTabItem(hwnd, nullptr, FALSE)) ::SetFocus(first);
    }
}

void TForm::Hide()
{
    if (Showing()) form_->state = WindowState();
    ::ShowWindow(Hwnd(*this), SW_HIDE);
}

// A loop of its own, so that the tray icon and its menu keep working; no window is
// disabled (the form is the program's only window).
void TForm::RunModalLoop()
{
    form_->modalLoopEnds = false;
    ++form_->modalLoops;
    while (!form_->modalLoopEnds && plat::win::PumpOne()) {}
    --form_->modalLoops;
}

void TForm::EndModalLoop()
{
    if (form_->modalLoops == 0) return;
    form_->modalLoopEnds = true;
    ::PostMessageW(plat::win::AppWindow(), WM_NULL, 0, 0);
}

namespace {

// The outer frame on the screen; while maximized or minimized the frame it returns to.
RECT Frame(HWND hwnd)
{
    RECT rc{};
    if (::IsZoomed(hwnd) || ::IsIconic(hwnd)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        ::GetWindowPlacement(hwnd, &wp);
        return wp.rcNormalPosition;
    }
    ::GetWindowRect(hwnd, &rc);
    return rc;
}

void SetFrame(HWND hwnd, const RECT& rc)
{
    if (::IsZoomed(hwnd) || ::IsIconic(hwnd)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        ::GetWindowPlacement(hwnd, &wp);
        wp.rcNormalPosition = rc;
        ::SetWindowPlacement(hwnd, &wp);
        return;
    }
    ::SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepOnAScreen(HWND hwnd, bool maximized)
{
    const RECT rc = Frame(hwnd);
    const plat::ui::TScreenRect frame{rc.left, rc.top, rc.right, rc.bottom};
    const plat::ui::TScreenRect kept =
        plat::ui::KeptOnAScreen(frame, plat::ui::MonitorWorkAreas(), maximized);
    if (kept != frame) SetFrame(hwnd, RECT{kept.Left, kept.Top, kept.Right, kept.Bottom});
}

} // namespace

// The placement is the outer frame, as the placement store has always kept it here.
int TForm::Top() const
{
    return Frame(Hwnd(*this)).top;
}
int TForm::Left() const
{
    return Frame(Hwnd(*this)).left;
}
int TForm::Width() const
{
    const RECT rc = Frame(Hwnd(*this));
    return rc.right - rc.left;
}
int TForm::Height() const
{
    const RECT rc = Frame(Hwnd(*this));
    return rc.bottom - rc.top;
}

TWindowState TForm::WindowState() const
{
    HWND hwnd = Hwnd(*this);
    if (!::IsWindowVisible(hwnd)) return form_->state;
    if (::IsZoomed(hwnd)) return TWindowState::wsMaximized;
    if (::IsIconic(hwnd)) return TWindowState::wsMinimized;
    return TWindowState::wsNormal;
}

void TForm::SetTop(int value)
{
    RECT rc = Frame(Hwnd(*this));
    rc.bottom += value - rc.top;
    rc.top = value;
    SetFrame(Hwnd(*this), rc);
}
void TForm::SetLeft(int value)
{
    RECT rc = Frame(Hwnd(*this));
    rc.right += value - rc.left;
    rc.left = value;
    SetFrame(Hwnd(*this), rc);
}
void TForm::SetWidth(int value)
{
    RECT rc = Frame(Hwnd(*this));
    rc.right = rc.left + value;
    SetFrame(Hwnd(*this), rc);
}
void TForm::SetHeight(int value)
{
    RECT rc = Frame(Hwnd(*this));
    rc.bottom = rc.top + value;
    SetFrame(Hwnd(*this), rc);
}

void TForm::SetWindowState(TWindowState value)
{
    form_->state = value;
    HWND hwnd = Hwnd(*this);
    if (!::IsWindowVisible(hwnd)) return;
    ::ShowWindow(hwnd, ShowCommand(value));
}
