// The Windows side of the Gelmar.dll stand-in.
#include "gelmar_side.h"

#include "platform/core/win/win32.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace gelmar {

namespace {

// A length of -1 converts the terminator too, and it is counted in size. A size of 1 or less means
// empty input or a failed conversion, and gives an empty string.
std::wstring Wide(const char* text, UINT codePage)
{
    const int size = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, text, -1, out.data(), size);
    // Drops the converted terminator.
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    // The explicit length converts no terminator. A failed conversion returns 0 and so gives an
    // empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

} // namespace

std::string AnsiToUtf8(const char* text)
{
    // CP_ACP is the system's ANSI code page.
    return Utf8(Wide(text, CP_ACP));
}

std::filesystem::path DevicesRoot()
{
    // The process's environment itself, whichever C runtime changed it.
    wchar_t root[32768];
    const DWORD n = ::GetEnvironmentVariableW(L"GELMAR_GERAETE", root, 32768);
    // On success n is the length without terminator; a value that does not fit the buffer is the
    // size it would need. So n of 32768 or more falls through to the default, and so does n of 0.
    if (n > 0 && n < 32768) return std::filesystem::path(std::wstring(root, n));
    HMODULE self = nullptr;
    // FROM_ADDRESS with this function's address finds this library's module. UNCHANGED_REFCOUNT
    // takes no reference, so nothing has to be freed.
    if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                 GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&DevicesRoot), &self)) {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n =
                ::GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0) break;
            // A truncated name comes back with n equal to the buffer size. Only n below the size
            // is the whole path; otherwise the buffer doubles and the call is repeated.
            if (n < path.size()) {
                path.resize(n);
                return std::filesystem::path(path).parent_path() / L"Geraete";
            }
            path.resize(path.size() * 2);
        }
    }
    return std::filesystem::path(L"Geraete");
}

bool WriteNewFile(const std::filesystem::path& to, const std::string& content)
{
    // DeleteFileW removes a link itself, never its target; CREATE_NEW then fails on
    // anything put under the name in between.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    // With INVALID_FILE_ATTRIBUTES nothing was found under the name, and creation starts at once.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::DeleteFileW(to.c_str()))
            return false;
    }
    // Share mode 0 with CREATE_NEW fails when the name exists again.
    HANDLE file = ::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < content.size();) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        DWORD n = 0;
        // A write of zero bytes ends the loop as a failure.
        written = ::WriteFile(file, content.data() + done, chunk, &n, nullptr) && n > 0;
        done += n;
    }
    // The handle is closed even after a failed write; both the write and the close must succeed.
    return ::CloseHandle(file) && written;
}

void KillProcess()
{
    ::TerminateProcess(::GetCurrentProcess(), 9);
    // Exit code 9; abort runs only if termination returns.
    std::abort();
}

} // namespace gelmar
