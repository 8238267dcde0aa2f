// The instance lock on Windows: a named mutex in the session's namespace
// ("Local\<name>"). Whoever creates it first holds it; the system closes it with the
// last handle, however the process ends.
#include "platform/instance/instance_lock_win.h"

#include "platform/core/codepage.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

namespace plat {

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::TryAcquire(const std::string& name)
{
    Release();
    const std::wstring full = L"Local\\" + win::Wide(FromUtf8(name));
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, full.c_str());
    if (mutex == nullptr) return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return true;
}

void TInstanceLock::Release()
{
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

} // namespace plat
