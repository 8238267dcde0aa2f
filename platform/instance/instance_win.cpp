// Single instance on Windows: the named mutex of the session decides who is first;
// the first instance keeps a hidden window of its own class, and a later start finds
// it and posts it the request to activate.
#include "platform/instance/instance.h"

#include "platform/instance/instance_lock_win.h"
#include "platform/core/win/win32.h"

namespace plat {

namespace {

constexpr const wchar_t* kClass = L"MorvekCSVInstance";
constexpr UINT kActivate = WM_APP + 10;

LRESULT CALLBACK InstanceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kActivate) {
        auto* onActivate =
            reinterpret_cast<std::function<void()>*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (onActivate && *onActivate) (*onActivate)();
        return 0;
    }
    if (msg == WM_CLOSE) return 0; // ends with the program, never on request
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

struct TSingleInstance::Impl {
    TInstanceLock lock;
    std::string problem; // the session's mutex needs no folder that could be untrusted
    HWND window = nullptr;
    std::function<void()> onActivate;
    ~Impl()
    {
        if (window) ::DestroyWindow(window);
    }
};

TSingleInstance::TSingleInstance() : impl_(std::make_unique<Impl>()) {}

TSingleInstance::~TSingleInstance() = default;

TSingleInstance::Start TSingleInstance::Acquire(std::function<void()> onActivate)
{
    if (impl_->lock.TryAcquire("Morvek_CSV")) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &InstanceProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        ::RegisterClassExW(&wc);
        impl_->onActivate = std::move(onActivate);
        impl_->window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(impl_->window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(&impl_->onActivate));
        return Start::First;
    }
    // The first instance may still be starting: give it a moment to make its window.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (HWND first = ::FindWindowW(kClass, nullptr)) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(first, &pid);
            // It may bring its window to the foreground: the user started this one.
            ::AllowSetForegroundWindow(pid);
            ::PostMessageW(first, kActivate, 0, 0);
            return Start::AnotherRuns;
        }
        ::Sleep(100);
    }
    return Start::AnotherRuns;
}

const std::string& TSingleInstance::Problem() const
{
    return impl_->problem;
}

} // namespace plat
