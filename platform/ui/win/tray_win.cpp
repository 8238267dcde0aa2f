// TTrayIcon over Shell_NotifyIconW: the icon on the application window, its
// animation on a timer of that window, the menu on the right button's release, and
// the icon added again when the taskbar is re-created (the shell restarted), since
// the shell forgets every icon then.
#include "platform/ui/win/ui_win.h"

#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing.h"

#include <algorithm>

namespace plat::win {

namespace {

UINT NextTrayId()
{
    static UINT id = 0;
    return ++id;
}

// The animation timers of the application window count from here.
constexpr UINT_PTR kAnimationTimerBase = 0x7000;

NOTIFYICONDATAW IconData(const TTrayIcon& icon)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = AppWindow();
    data.uID = icon.Impl().id;
    return data;
}

void OpenMenu(TTrayIcon& icon)
{
    TPopupMenu* menu = icon.PopupMenu();
    if (!menu) return;
    POINT at{};
    ::GetCursorPos(&at);
    menu->Popup(at.x, at.y);
}

} // namespace

bool& LeaveMenusUntracked()
{
    static bool untracked = false;
    return untracked;
}

void BringApplicationForward()
{
    ::SetForegroundWindow(AppWindow());
    plat::ui::RunForegroundHook();
}

HICON ToIcon(const TPixelImage& image)
{
    if (image.Pixels.empty()) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image.Width;
    header.bV5Height = -image.Height; // top-down, as the pixels are stored
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    // 0xAARRGGBB is the DIB's own order of a 32-bit pixel.
    std::copy(image.Pixels.begin(), image.Pixels.end(), static_cast<std::uint32_t*>(bits));
    HBITMAP mask = ::CreateBitmap(image.Width, image.Height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    return icon;
}

void HandleTrayMessage(LPARAM lParam)
{
    // NOTIFYICON_VERSION_4: the event in the low word, the icon's id in the high word.
    const UINT event = LOWORD(lParam);
    const UINT id = HIWORD(lParam);
    for (TTrayIcon* icon : plat::ui::TrayIcons()) {
        auto& impl = icon->Impl();
        if (impl.id != id || !icon->Visible()) continue;
        // The release of the right button opens the menu; the context request that
        // follows it opens no second one (it alone, from the keyboard, opens it).
        const UINT previous = impl.lastEvent;
        impl.lastEvent = event;
        if (event == WM_RBUTTONUP || (event == WM_CONTEXTMENU && previous != WM_RBUTTONUP))
            OpenMenu(*icon);
        return;
    }
}

void ReAddTrayIcons()
{
    for (TTrayIcon* icon : plat::ui::TrayIcons()) {
        if (!icon->Visible()) continue;
        icon->Impl().added = false;
        icon->SetVisible(true);
    }
}

} // namespace plat::win

TTrayIcon::TTrayIcon() : impl_(std::make_unique<plat::ui::detail::TrayIconImpl>(this))
{
    impl_->id = plat::win::NextTrayId();
    plat::ui::TrayIcons().push_back(this);
}

TTrayIcon::~TTrayIcon()
{
    std::erase(plat::ui::TrayIcons(), this);
    SetVisible(false);
    for (HICON frame : impl_->frames)
        if (frame) ::DestroyIcon(frame);
    if (impl_->appIcon) ::DestroyIcon(impl_->appIcon);
}

void TTrayIcon::SetIcons(TImageList* icons)
{
    icons_ = icons;
    for (HICON frame : impl_->frames)
        if (frame) ::DestroyIcon(frame);
    impl_->frames.clear();
    Refresh();
}

namespace {

void CALLBACK AnimationTick(HWND, UINT, UINT_PTR id, DWORD)
{
    for (TTrayIcon* icon : plat::ui::TrayIcons())
        if (icon->Impl().animationTimer == id) icon->Impl().Step();
}

void StartAnimation(plat::ui::detail::TrayIconImpl& impl)
{
    impl.animationTimer = plat::win::kAnimationTimerBase + impl.id;
    ::SetTimer(plat::win::AppWindow(), impl.animationTimer, 1000, &AnimationTick);
}

void StopAnimation(plat::ui::detail::TrayIconImpl& impl)
{
    if (impl.animationTimer) ::KillTimer(plat::win::AppWindow(), impl.animationTimer);
    impl.animationTimer = 0;
}

} // namespace

void TTrayIcon::SetAnimate(bool value)
{
    animate_ = value;
    StopAnimation(*impl_);
    if (animate_ && visible_) StartAnimation(*impl_);
}

void TTrayIcon::SetVisible(bool value)
{
    visible_ = value;
    if (!value) {
        StopAnimation(*impl_);
        if (impl_->added) {
            NOTIFYICONDATAW data = plat::win::IconData(*this);
            ::Shell_NotifyIconW(NIM_DELETE, &data);
        }
        impl_->added = false;
        return;
    }
    if (!impl_->added) {
        NOTIFYICONDATAW data = plat::win::IconData(*this);
        data.uFlags = NIF_MESSAGE;
        data.uCallbackMessage = plat::win::kTrayMessage;
        impl_->added = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        if (impl_->added) {
            data.uVersion = NOTIFYICON_VERSION_4;
            ::Shell_NotifyIconW(NIM_SETVERSION, &data);
        }
    }
    Refresh();
    if (animate_ && !impl_->animationTimer) StartAnimation(*impl_);
}

void TTrayIcon::Refresh()
{
    HICON icon = nullptr;
    if (icons_ && iconIndex_ >= 0 && iconIndex_ < icons_->Count()) {
        impl_->frames.resize(static_cast<std::size_t>(icons_->Count()), nullptr);
        HICON& frame = impl_->frames[static_cast<std::size_t>(iconIndex_)];
        if (!frame) frame = plat::win::ToIcon((*icons_)[iconIndex_]);
        icon = frame;
    } else if (Application) {
        if (!impl_->appIcon) impl_->appIcon = plat::win::ToIcon(Application->Icon());
        icon = impl_->appIcon;
    }
    if (!impl_->added) return;
    NOTIFYICONDATAW data = plat::win::IconData(*this);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.hIcon = icon;
    const std::wstring tip = plat::win::Wide(Hint()).substr(0, std::size(data.szTip) - 1);
    std::copy(tip.begin(), tip.end(), data.szTip);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

namespace plat::ui::testing {

void OpenTrayMenu(TTrayIcon& icon)
{
    // As the right button's release does, but the menu stays open without its modal
    // loop until CloseMenu.
    plat::win::LeaveMenusUntracked() = true;
    plat::win::OpenMenu(icon);
    plat::win::LeaveMenusUntracked() = false;
}

} // namespace plat::ui::testing
