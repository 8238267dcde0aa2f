// File services on POSIX. A file "opened without sharing" (filehandle_posix.cpp)
// carries an exclusive flock; the services test for that lock where the desktop
// platform would report a sharing violation (delete, move, copy).
#include "platform/core/codepage.h"
#include "platform/core/filehandle_p.h"
#include "platform/core/files.h"
#include "platform/core/posix/held_posix.h"
#include "platform/core/wildcard_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <vector>

namespace plat {

namespace posix {

bool MarkedOpenBySpreadsheet(const std::string& native)
{
    const std::size_t slash = native.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= native.size()) return false;
    const std::string lock =
        native.substr(0, nameStart) + ".~lock." + native.substr(nameStart) + "#";
    struct stat st {};
    return ::lstat(lock.c_str(), &st) == 0;
}

bool HeldByOther(const std::string& native)
{
    if (MarkedOpenBySpreadsheet(native)) return true;
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace posix

namespace {

using posix::HeldByOther;

std::string Native(const AnsiString& path)
{
    return AnsiToUtf8(path);
}

using detail::Step;

bool IsDir(const std::string& native)
{
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& native)
{
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the content of one open file into another and flushes it to disk.
bool CopyContent(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
    return ::fsync(to) == 0;
}

std::string FolderOf(const std::string& native)
{
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return native.substr(0, slash);
}

std::string NameOf(const std::string& native)
{
    std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Makes the entries of a folder durable: a name that a rename, a creation or a
// removal changed in it is on the disk when this returns. A file system that cannot
// sync a folder (EINVAL) keeps its entries as it does and counts as synced.
bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// After a move from one name to another: both folders' entries on the disk (one
// sync when they are the same folder). The move is done whatever the sync says.
void SyncFolders(const std::string& from, const std::string& to)
{
    const std::string a = FolderOf(from), b = FolderOf(to);
    SyncFolder(b);
    if (a != b) SyncFolder(a);
}

// Copies `from` to `to` through a temporary file beside `to`, so that `to` is
// never seen half written; with noReplace the final step fails when `to` exists.
bool CopyVia(const std::string& from, const std::string& to, bool noReplace,
             const AnsiString& target)
{
    if (Step("copy", target) != testing::StepError::None) return false;
    int src = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) return false;
    struct stat st {};
    if (::fstat(src, &st) != 0 || S_ISDIR(st.st_mode) ||
        (::flock(src, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)) {
        ::close(src);
        return false;
    }
    std::string tmp = FolderOf(to) + "/." + NameOf(to) + ".XXXXXX";
    int dst = ::mkstemp(tmp.data());
    if (dst < 0) {
        ::close(src);
        return false;
    }
    // Held while it is written, so that the removal of a crash's leftovers
    // (DeleteCopyLeftovers) passes over a copy that is going on.
    ::flock(dst, LOCK_EX | LOCK_NB);
    ::fchmod(dst, st.st_mode & 07777);
    bool ok = CopyContent(src, dst);
    ok = (::close(dst) == 0) && ok;
    ::close(src);
    if (ok && Step("copy-rename", target) != testing::StepError::None) ok = false;
    if (ok) {
        if (noReplace)
            ok = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
        else
            ok = !IsDir(to) && !HeldByOther(to) && ::rename(tmp.c_str(), to.c_str()) == 0;
        // The copy's content was synced before the rename; now its name.
        if (ok) SyncFolder(FolderOf(to));
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool Match(const char* pattern, const char* name)
{
    return detail::WildcardMatch(pattern, name, [](char a, char b) { return a == b; });
}

// An absolute path without "." parts, doubled or closing '/' ("/" stays).
std::string Lexical(const std::string& native)
{
    std::string path = native;
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(PATH_MAX + 1);
        if (::getcwd(cwd.data(), cwd.size()) != nullptr)
            path = std::string(cwd.data()) + "/" + path;
    }
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out += "/" + part;
        start = end + 1;
    }
    return out.empty() ? "/" : out;
}

// Whether two native names lead to the same file (see SameFile).
bool SameNative(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const std::string la = Lexical(a), lb = Lexical(b);
    if (la == lb) return true;
    if (la == "/" || lb == "/" || NameOf(la) != NameOf(lb)) return false;
    return SameNative(FolderOf(la), FolderOf(lb));
}

} // namespace

bool SameFile(const AnsiString& a, const AnsiString& b)
{
    return !a.empty() && !b.empty() && SameNative(Native(a), Native(b));
}

bool SameName(const AnsiString& a, const AnsiString& b)
{
    if (a.empty() || b.empty()) return false;
    const std::string la = Lexical(Native(a)), lb = Lexical(Native(b));
    return la != "/" && lb != "/" && NameOf(la) == NameOf(lb) &&
           SameNative(FolderOf(la), FolderOf(lb));
}

bool MatchedBySearch(const AnsiString& pattern, const AnsiString& path)
{
    if (path.empty()) return false;
    const AnsiString name = NameOf(path);
    return !name.empty() && Match(NameOf(pattern).c_str(), name.c_str()) &&
           SameNative(Native(FolderOf(pattern)), Native(FolderOf(path)));
}

bool FileExists(const AnsiString& path)
{
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const AnsiString& path)
{
    return !path.empty() && IsDir(Native(path));
}

bool NameTaken(const AnsiString& path)
{
    return !path.empty() && Exists(Native(path));
}

bool WrittenByOther(const AnsiString& path)
{
    const std::string native = Native(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A write lease of another process (a file server's) makes the open wait: that
    // program has the file to itself. Otherwise no file, or no file to be read.
    if (fd < 0) return errno == EWOULDBLOCK;
    struct stat st {};
    bool written = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A read lease is refused while any process has the file open for writing.
        // The lease is given back at once; should a writer open the file in that
        // moment, the break is signalled with SIGURG, which is ignored unless
        // handled, instead of SIGIO, which would end the program.
        ::fcntl(fd, F_SETSIG, SIGURG);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
        } else if (errno == EAGAIN) {
            written = true;
        } else {
            // The system cannot tell: a file that changed just now may still grow.
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            const long long age = (now.tv_sec - st.st_mtim.tv_sec) * 1000000000LL +
                                  (now.tv_nsec - st.st_mtim.tv_nsec);
            written = age < 2000000000LL;
        }
    }
    ::close(fd);
    return written;
}

bool DeleteFile(const AnsiString& path)
{
    std::string native = Native(path);
    struct stat st {};
    if (path.empty() || ::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (HeldByOther(native)) return false;
    if (Step("delete", path) != testing::StepError::None) return false;
    return ::unlink(native.c_str()) == 0;
}

bool MoveFile(const AnsiString& from, const AnsiString& to, MoveSync sync)
{
    std::string src = Native(from), dst = Native(to);
    if (from.empty() || to.empty() || !Exists(src) || HeldByOther(src)) return false;
    if (Step("move", to) != testing::StepError::None) return false;
    const bool durable = sync == MoveSync::Durable;
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) {
        if (durable) SyncFolders(src, dst);
        return true;
    }
    if (errno == EXDEV) {
        // Another file system: copy (never replacing), then remove the source.
        if (IsDir(src) || !CopyVia(src, dst, true, to)) return false;
        if (Step("delete", from) != testing::StepError::None || ::unlink(src.c_str()) != 0) {
            ::unlink(dst.c_str());
            return false;
        }
        if (durable) SyncFolder(FolderOf(src));
        return true;
    }
    if (errno == EINVAL && !IsDir(src)) {
        // A file system without no-replace renames: link() never replaces either.
        if (::link(src.c_str(), dst.c_str()) != 0) return false;
        ::unlink(src.c_str());
        if (durable) SyncFolders(src, dst);
        return true;
    }
    return false;
}

bool ReplaceFile(const AnsiString& from, const AnsiString& to)
{
    std::string src = Native(from), dst = Native(to);
    if (from.empty() || to.empty() || !Exists(src) || IsDir(src) || HeldByOther(src)) return false;
    if (IsDir(dst) || HeldByOther(dst)) return false;
    // The new file gets the mode of the file it replaces (a private export file
    // stays private).
    struct stat target {};
    if (::lstat(dst.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        const int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) {
            ::fchmod(fd, target.st_mode & 07777);
            ::close(fd);
        }
    }
    if (Step("replace", to) != testing::StepError::None) return false;
    // The source was synced when it was written; the journal keeps the rename whole,
    // and the target folder's sync puts it on the disk. The source's folder is left:
    // a merge output that a power cut brings back beside the replaced export file is
    // one the next run finishes or deletes.
    if (::rename(src.c_str(), dst.c_str()) == 0) {
        SyncFolder(FolderOf(dst));
        return true;
    }
    if (errno != EXDEV) return false;
    // Another file system: a whole copy beside the target takes its place in one
    // rename; only then does the source go.
    if (!CopyVia(src, dst, false, to)) return false;
    ::unlink(src.c_str());
    return true;
}

bool MakeDurable(const AnsiString& path)
{
    const std::string native = Native(path);
    if (Step("sync", path) != testing::StepError::None) return false;
    // fsync through a descriptor opened for reading writes back what any opener wrote.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0;
    ::close(fd);
    return ok && SyncFolder(FolderOf(native));
}

bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists)
{
    if (from.empty() || to.empty()) return false;
    return CopyVia(Native(from), Native(to), failIfExists, to);
}

bool FindMatches(const AnsiString& pattern, std::vector<AnsiString>& bareNames)
{
    bareNames.clear();
    const AnsiString namePattern = NameOf(pattern);
    const std::string nativeFolder = Native(FolderOf(pattern));
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
        std::string native = entry->d_name;
        if (native == "." || native == "..") continue;
        AnsiString name = Utf8ToAnsi(native);
        // A name the code page cannot spell could not be opened again by the caller.
        if (AnsiToUtf8(name) != native || !Match(namePattern.c_str(), name.c_str())) continue;
        if (IsDir(nativeFolder + "/" + native)) continue;
        bareNames.push_back(std::move(name));
    }
    ::closedir(dir);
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
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

void DeleteCopyLeftovers(const AnsiString& targetPattern)
{
    // CopyVia's scratch file: "." + the target's name + "." + the six characters
    // mkstemp puts in.
    const AnsiString folder = FolderOf(targetPattern);
    const AnsiString namePattern = NameOf(targetPattern);
    std::vector<AnsiString> names;
    if (!FindMatches(folder + "/.*", names)) return;
    for (const AnsiString& name : names) {
        if (name.size() < 9 || name[name.size() - 7] != '.') continue;
        const std::string tail = name.substr(name.size() - 6);
        if (!std::all_of(tail.begin(), tail.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }))
            continue;
        if (!Match(namePattern.c_str(), name.substr(1, name.size() - 8).c_str())) continue;
        const std::string native = Native(folder + "/" + name);
        struct stat st {};
        if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || HeldByOther(native))
            continue;
        if (Step("delete", folder + "/" + name) == testing::StepError::None)
            ::unlink(native.c_str());
    }
}

} // namespace plat
