// TApplication over the Win32 message loop: the application's hidden window (timers,
// tray icons, the session's end), the loop with a dialog's keyboard navigation, the
// program file's name and the title.
#include "platform/ui/win/ui_win.h"

#include "platform/core/codepage.h"
#include "platform/core/dialogs.h"
#include "platform/ui/testing.h"

#include <functional>
#include <memory>

namespace plat::win {

namespace {

UINT TaskbarCreatedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        HandleTimerMessage(wParam);
        return 0;
    case kTrayMessage:
        HandleTrayMessage(lParam);
        return 0;
    case kRunSoon: {
        std::unique_ptr<std::function<void()>> code(
            reinterpret_cast<std::function<void()>*>(lParam));
        if (code && *code) (*code)();
        return 0;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The system ends the process as soon as this returns: the close query (which
        // saves the placement) runs here, not later from the loop.
        if (wParam && Application) Application->EndSession();
        return 0;
    case WM_CLOSE:
        return 0; // the application window never closes; the forms decide
    default:
        if (msg == TaskbarCreatedMessage() && msg != 0) {
            ReAddTrayIcons();
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace

HWND AppWindow()
{
    static HWND window = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &AppWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MorvekCSVApplication";
        ::RegisterClassExW(&wc);
        TaskbarCreatedMessage();
        return ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"Morvek CSV", WS_POPUP, 0, 0,
                                 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return window;
}

String WindowText(HWND hwnd)
{
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return FromWide(text);
}

namespace {

bool IsEnterOrEscape(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        return msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE;
    case WM_CHAR:
        return msg.wParam == L'\r' || msg.wParam == 0x1B;
    default:
        return false;
    }
}

// One message from the queue: a key for one of the program's forms goes through the
// dialog's keyboard navigation, the rest is translated and dispatched. False for
// WM_QUIT, which is posted again for the outer loops.
bool HandleMessage(MSG& msg)
{
    if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
        if (FormOf(root)) {
            // Neither button is the default or the cancel button: Enter and Escape
            // press none.
            if (IsEnterOrEscape(msg)) return true;
            if (::IsDialogMessageW(root, &msg)) return true;
        }
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    return true;
}

} // namespace

bool PumpOne()
{
    MSG msg;
    // 0 with WM_QUIT in msg, -1 on failure.
    if (::GetMessageW(&msg, nullptr, 0, 0) < 0) return false;
    return HandleMessage(msg);
}

} // namespace plat::win

namespace plat::ui {

String TitleFromFileName(const String& fileName)
{
    std::wstring name = plat::win::Wide(fileName);
    const auto dot = name.find(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    if (name.size() > 1) ::CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return plat::win::FromWide(name);
}

} // namespace plat::ui

namespace {

std::wstring ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L"morvek-csv.exe";
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

TApplication::TApplication() : impl_(std::make_unique<plat::ui::detail::ApplicationImpl>())
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms (with their tray icons) go before the application.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    plat::SetMessagePresenter({});
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize()
{
    plat::win::AppWindow();
    plat::SetMessagePresenter(&plat::win::PresentMessageBox);
}

void TApplication::RunMessageLoop()
{
    impl_->mainLoopEnds = false;
    while (!impl_->mainLoopEnds && plat::win::PumpOne()) {}
}

void TApplication::ExitMessageLoop()
{
    impl_->mainLoopEnds = true;
    // Wakes the loop that waits in GetMessage.
    ::PostMessageW(plat::win::AppWindow(), WM_NULL, 0, 0);
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!plat::win::HandleMessage(msg)) return;
}

std::string TApplication::ExeName() const
{
    // Read once: the title asks for it every second.
    static const std::string path = ToUtf8(plat::win::FromWide(ProgramPath()));
    return path;
}

void TApplication::SetIcon(TPixelImage icon)
{
    icon_ = std::move(icon);
}

namespace plat::ui::testing {

void Soon(std::function<void()> code)
{
    auto* heap = new std::function<void()>(std::move(code));
    if (!::PostMessageW(plat::win::AppWindow(), plat::win::kRunSoon, 0,
                        reinterpret_cast<LPARAM>(heap)))
        delete heap;
}

} // namespace plat::ui::testing
