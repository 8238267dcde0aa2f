// The library loader on Windows: LoadLibraryExW and GetProcAddress by ordinal.
#include "platform/library/library.h"

#include "platform/core/codepage.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

namespace plat {

namespace {

// The system's text for an error code, with the code. The text is asked for without
// its inserts filled ("Bad EXE format for %1"); the library's file name takes the
// place of "%1", the one insert of the loader's messages.
std::string SystemMessage(DWORD code, const std::string& library)
{
    std::string text = ToUtf8(win::SystemMessage(code));
    for (auto at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + library.size()))
        text.replace(at, 2, library);
    return text + " (" + std::to_string(code) + ")";
}

// The file name of a path (UTF-8), after its last "\" or "/".
std::string FileNameOf(const std::string& path)
{
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace

TLibrary::~TLibrary()
{
    Unload();
}

bool TLibrary::Load(const std::string& path)
{
    Unload();
    std::wstring wide = win::Wide(FromUtf8(path));
    // A path with a folder, made absolute: the library's own folder is searched first
    // for the libraries it imports (Communication.dll beside Gelmar.dll). A bare name
    // goes through the system's search order, the program's own folder first.
    const bool hasFolder = wide.find_first_of(L"\\/") != std::wstring::npos;
    if (hasFolder) {
        wchar_t full[32768];
        const DWORD n = ::GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
        if (n > 0 && n < 32768) wide.assign(full, n);
    }
    HMODULE module =
        ::LoadLibraryExW(wide.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (module == nullptr) {
        error_ = path + ": " + SystemMessage(::GetLastError(), FileNameOf(path));
        return false;
    }
    handle_ = reinterpret_cast<void*>(module);
    error_.clear();
    return true;
}

void* TLibrary::ProcByOrdinal(int ordinal)
{
    if (handle_ == nullptr) {
        error_ = "no library loaded";
        return nullptr;
    }
    // An ordinal is handed over in the low word of the name pointer (MAKEINTRESOURCE).
    FARPROC address = ::GetProcAddress(reinterpret_cast<HMODULE>(handle_),
                                       reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
    if (address == nullptr) {
        error_ = "ordinal " + std::to_string(ordinal) + ": " +
                 SystemMessage(::GetLastError(), "ordinal " + std::to_string(ordinal));
        return nullptr;
    }
    return reinterpret_cast<void*>(address);
}

void TLibrary::Unload()
{
    if (handle_ != nullptr) {
        ::FreeLibrary(reinterpret_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

} // namespace plat
