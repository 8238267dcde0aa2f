// File services on Windows, with the native semantics the Linux side imitates: a
// file opened without sharing (share mode 0) makes every other open, and a delete,
// move or copy of it, fail with a sharing violation. Paths go to the wide functions.
// Opens, deletes, renames, moves and replacements try a file that another program
// holds for a moment again before they fail (win::RetryWhileHeld).
#include "platform/core/clock.h"
#include "platform/core/filehandle_p.h"
#include "platform/core/files.h"
#include "platform/core/wildcard_p.h"
#include "platform/core/win/retry_win.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace win {

bool RetryWhileHeld(const std::function<bool()>& op)
{
    for (int retry = 1;; ++retry) {
        if (op()) return true;
        const DWORD error = ::GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_ACCESS_DENIED;
        if (!held || retry > kHeldRetries) return false;
        plat::Pause(kHeldPauseMs * retry);
        ::SetLastError(error);
    }
}

} // namespace win

namespace plat {

namespace {

using win::RetryWhileHeld;
using win::WidePath;

DWORD Attributes(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str());
}

// What a name leads to, links followed: its volume, file index and attributes.
bool FileInfo(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE h =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    return ok != 0;
}

// The attributes of what a link points to (links are followed).
DWORD FollowedAttributes(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return attributes;
    BY_HANDLE_FILE_INFORMATION info{};
    return FileInfo(path, info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool IsDir(const std::wstring& path)
{
    const DWORD attributes = FollowedAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FolderPrefixOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring NameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Copies `from` to a fresh file beside `to`, on the disk when it returns; its name,
// or an empty text when the copy failed.
std::wstring CopyBeside(const std::wstring& from, const std::wstring& to)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring tmp = FolderPrefixOf(to) + L"." + NameOf(to) + L"." +
                                 std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(counter++) + L".tmp";
        if (!RetryWhileHeld([&] { return ::CopyFileW(from.c_str(), tmp.c_str(), TRUE) != 0; })) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return {};
        }
        // Hidden scratch file; written through before anything renames it into place.
        HANDLE h = INVALID_HANDLE_VALUE;
        RetryWhileHeld([&] {
            h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
            return h != INVALID_HANDLE_VALUE;
        });
        const bool synced = h != INVALID_HANDLE_VALUE && ::FlushFileBuffers(h);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        if (!synced) {
            ::DeleteFileW(tmp.c_str());
            return {};
        }
        return tmp;
    }
    return {};
}

// Copies through a file beside the target, so that the target is never seen half
// written; with noReplace the final step fails when the target exists.
bool CopyVia(const std::wstring& from, const std::wstring& to, bool noReplace,
             const AnsiString& target)
{
    if (detail::Step("copy", target) != testing::StepError::None || IsDir(from)) return false;
    const std::wstring tmp = CopyBeside(from, to);
    if (tmp.empty()) return false;
    if (const testing::StepError error = detail::Step("copy-rename", target);
        error != testing::StepError::None) {
        ::DeleteFileW(tmp.c_str());
        detail::SetLastStepError(error);
        return false;
    }
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (noReplace ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (RetryWhileHeld([&] { return ::MoveFileExW(tmp.c_str(), to.c_str(), flags) != 0; }))
        return true;
    ::DeleteFileW(tmp.c_str());
    return false;
}

wchar_t Fold(wchar_t c)
{
    return static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(
        ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)))));
}

// '*' / '?' matching without regard to case, as the file system compares names.
bool Match(const wchar_t* pattern, const wchar_t* name)
{
    return detail::WildcardMatch(pattern, name,
                                 [](wchar_t a, wchar_t b) { return Fold(a) == Fold(b); });
}

// Case-insensitive, as the file system compares names.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The full path of a name: from the working folder, "." and ".." parts resolved, one
// "\" between parts and none at the end but for a root ("C:\").
std::wstring FullPath(const std::wstring& path)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                           buffer.data(), nullptr);
        if (n == 0) return path;
        if (n < buffer.size()) break;
        buffer.resize(n + 1);
    }
    std::wstring full;
    for (const wchar_t* c = buffer.data(); *c; ++c) {
        const wchar_t ch = *c == L'/' ? L'\\' : *c;
        // A doubled delimiter counts once; the two of a UNC name's start stay.
        if (ch == L'\\' && !full.empty() && full.back() == L'\\' && full.size() > 1) continue;
        full += ch;
    }
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

bool IsRoot(const std::wstring& full)
{
    // A prefix that is the whole path leaves an empty name.
    return FolderPrefixOf(full).empty() || NameOf(full).empty();
}

// Whether two names lead to the same file (see SameFile): the same file of the same
// volume when both exist, else the same name in the same folder.
bool SameNative(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (FileInfo(a, ia) && FileInfo(b, ib))
        return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    const std::wstring fa = FullPath(a), fb = FullPath(b);
    if (SameText(fa, fb)) return true;
    if (IsRoot(fa) || IsRoot(fb) || !SameText(NameOf(fa), NameOf(fb))) return false;
    return SameNative(FolderPrefixOf(fa), FolderPrefixOf(fb));
}

} // namespace

bool WrittenByOther(const AnsiString&)
{
    return false;
}

bool NameTaken(const AnsiString& path)
{
    if (path.empty()) return false;
    // A link is seen itself, also one that leads nowhere.
    if (Attributes(WidePath(path)) != INVALID_FILE_ATTRIBUTES) return true;
    // Something the system will not even look at is there all the same; any other
    // failure (a missing folder, an invalid name) leaves the name free.
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool SameFile(const AnsiString& a, const AnsiString& b)
{
    return !a.empty() && !b.empty() && SameNative(WidePath(a), WidePath(b));
}

bool SameName(const AnsiString& a, const AnsiString& b)
{
    if (a.empty() || b.empty()) return false;
    // As the system resolves them: "..", "/" and trailing dots and blanks.
    const std::wstring fa = FullPath(WidePath(a)), fb = FullPath(WidePath(b));
    return !IsRoot(fa) && !IsRoot(fb) && SameText(NameOf(fa), NameOf(fb)) &&
           SameNative(FolderPrefixOf(fa), FolderPrefixOf(fb));
}

bool MatchedBySearch(const AnsiString& pattern, const AnsiString& path)
{
    if (path.empty()) return false;
    // The name the system makes of the path: "~Export.txt." and "~Export.txt " name
    // "~Export.txt".
    const std::wstring widePattern = WidePath(pattern), widePath = FullPath(WidePath(path));
    const std::wstring patternFolder = FolderPrefixOf(widePattern);
    const std::wstring folder = FolderPrefixOf(widePath);
    const std::wstring name = NameOf(widePath);
    return !name.empty() && Match(NameOf(widePattern).c_str(), name.c_str()) &&
           SameNative(patternFolder.empty() ? L"." : patternFolder, folder.empty() ? L"." : folder);
}

bool FileExists(const AnsiString& path)
{
    if (path.empty()) return false;
    const DWORD attributes = FollowedAttributes(WidePath(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const AnsiString& path)
{
    return !path.empty() && IsDir(WidePath(path));
}

bool DeleteFile(const AnsiString& path)
{
    if (path.empty()) return false;
    const std::wstring native = WidePath(path);
    const DWORD attributes = Attributes(native);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (detail::Step("delete", path) != testing::StepError::None) return false;
    return RetryWhileHeld([&] { return ::DeleteFileW(native.c_str()) != 0; });
}

bool MoveFile(const AnsiString& from, const AnsiString& to, MoveSync sync)
{
    if (from.empty() || to.empty()) return false;
    const std::wstring src = WidePath(from), dst = WidePath(to);
    if (Attributes(src) == INVALID_FILE_ATTRIBUTES) return false;
    if (detail::Step("move", to) != testing::StepError::None) return false;
    // Never replaces.
    const DWORD flags = sync == MoveSync::Durable ? MOVEFILE_WRITE_THROUGH : 0;
    if (RetryWhileHeld([&] { return ::MoveFileExW(src.c_str(), dst.c_str(), flags) != 0; }))
        return true;
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    // Another volume: the system's own copy writes the target in place, so a crash
    // would leave a part of the file under its name; a whole copy beside it is
    // renamed onto it instead, and only then is the source deleted.
    if (!CopyVia(src, dst, true, to)) return false;
    if (detail::Step("delete", from) == testing::StepError::None &&
        RetryWhileHeld([&] { return ::DeleteFileW(src.c_str()) != 0; })) return true;
    ::DeleteFileW(dst.c_str());
    return false;
}

bool ReplaceFile(const AnsiString& from, const AnsiString& to)
{
    if (from.empty() || to.empty()) return false;
    const std::wstring src = WidePath(from), dst = WidePath(to);
    const DWORD attributes = Attributes(src);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        IsDir(dst))
        return false;
    if (detail::Step("replace", to) != testing::StepError::None) return false;
    if (RetryWhileHeld([&] {
            return ::MoveFileExW(src.c_str(), dst.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }))
        return true;
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    // Another volume: a whole copy beside the target takes its place in one rename;
    // only then does the source go.
    if (!CopyVia(src, dst, false, to)) return false;
    ::DeleteFileW(src.c_str());
    return true;
}

bool MakeDurable(const AnsiString& path)
{
    if (path.empty()) return false;
    const std::wstring native = WidePath(path);
    if (detail::Step("sync", path) != testing::StepError::None) return false;
    // FlushFileBuffers needs a handle with write access; readers may stay. The name
    // needs no flush of its own: NTFS logs it, and the program's own moves and
    // replacements are written through (MOVEFILE_WRITE_THROUGH).
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::FlushFileBuffers(h) != 0;
    ::CloseHandle(h);
    return ok;
}

bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists)
{
    if (from.empty() || to.empty()) return false;
    return CopyVia(WidePath(from), WidePath(to), failIfExists, to);
}

bool FindMatches(const AnsiString& pattern, std::vector<AnsiString>& bareNames)
{
    bareNames.clear();
    const std::wstring wide = WidePath(pattern);
    const std::wstring folder = FolderPrefixOf(wide);
    const std::wstring namePattern = NameOf(wide);
    WIN32_FIND_DATAW found{};
    // Long names only: a short 8.3 name must not make a longer name match.
    HANDLE search = ::FindFirstFileExW((folder + namePattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = found.cFileName;
        if (!Match(namePattern.c_str(), name.c_str())) continue;
        AnsiString ansi = ToAnsi(win::FromWide(name));
        // A name the code page cannot spell could not be opened again by the caller.
        if (WidePath(ansi) != name) continue;
        bareNames.push_back(std::move(ansi));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(bareNames.begin(), bareNames.end());
    return !bareNames.empty();
}

bool FindFirstMatch(const AnsiString& pattern, AnsiString& bareName)
{
    std::vector<AnsiString> names;
    if (!FindMatches(pattern, names)) return false;
    bareName = names.front();
    return true;
}

bool IsDeviceName(const AnsiString& path)
{
    // NUL, CON, COM1, ... name a device in every folder; the system resolves them
    // into the device space.
    const std::wstring full = FullPath(WidePath(path));
    return !path.empty() && full.size() > 4 && full.compare(0, 4, L"\\\\.\\") == 0;
}

void DeleteCopyLeftovers(const AnsiString& targetPattern)
{
    // CopyBeside's scratch file: "." + the target's name + "." + process id + "-" +
    // counter + ".tmp".
    const std::wstring wide = WidePath(targetPattern);
    const std::wstring folder = FolderPrefixOf(wide);
    const std::wstring namePattern = NameOf(wide);
    std::vector<AnsiString> names;
    if (!FindMatches(ToAnsi(win::FromWide(folder)) + ".*.tmp", names)) return;
    for (const AnsiString& ansi : names) {
        const std::wstring name = WidePath(ansi);
        const std::size_t dash = name.rfind(L'-');
        const std::size_t dot = dash == std::wstring::npos ? dash : name.rfind(L'.', dash);
        if (dot == std::wstring::npos || dot < 2) continue;
        const std::wstring pid = name.substr(dot + 1, dash - dot - 1);
        const std::wstring counter = name.substr(dash + 1, name.size() - 4 - dash - 1);
        const auto digits = [](const std::wstring& t) {
            return !t.empty() && t.find_first_not_of(L"0123456789") == std::wstring::npos;
        };
        if (!digits(pid) || !digits(counter)) continue;
        if (!Match(namePattern.c_str(), name.substr(1, dot - 1).c_str())) continue;
        // A copy going on holds its file: the delete fails then.
        if (detail::Step("delete", ToAnsi(win::FromWide(folder)) + ansi) ==
            testing::StepError::None)
            ::DeleteFileW((folder + name).c_str());
    }
}

} // namespace plat
