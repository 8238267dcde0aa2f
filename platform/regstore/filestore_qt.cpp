// The registry store's file side: locking with QLockFile, atomic replace with
// QSaveFile (the way Qt's own settings files are written), POSIX for reading, the
// access checks and the folder's permissions.
#include "platform/regstore/filestore.h"

#include <QLockFile>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

std::mutex g_pathMutex;
std::string g_testPath;
std::atomic<bool> g_warned{false};
std::atomic<int> g_lockAttempts{0};

// How long an update waits for another process's lock before it gives up.
constexpr auto kLockWait = std::chrono::seconds(10);

std::string DefaultPath()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/morvek-csv/HKEY_CURRENT_USER.reg";
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

QString Q(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string U(const QString& s)
{
    return s.toUtf8().toStdString();
}

bool CanWrite(const std::string& path)
{
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Creates the folder and any missing folder above it, each 0700.
bool MakeFolders(const std::string& dir, std::string& error)
{
    if (Exists(dir)) return true;
    const std::string parent = FolderOf(dir);
    if (parent != dir && !MakeFolders(parent, error)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Der Ordner „" + dir + "“ kann nicht angelegt werden: " + std::strerror(errno);
        return false;
    }
    return true;
}

void WarnOnce(const std::string& path, const std::string& reason)
{
    if (g_warned.exchange(true)) return;
    std::fprintf(
        stderr,
        "Morvek CSV: Die Einstellungsdatei „%s“ ist unbrauchbar (%s). Sie wird weder gelesen noch "
        "überschrieben; bis sie repariert ist, gelten alle Einstellungen als nicht vorhanden.\n",
        path.c_str(), reason.c_str());
    std::fflush(stderr);
}

// A store holds a few kilobytes; a file far larger is not one (a link to a device,
// a file filled by mistake) and counts as unreadable, like one that does not parse.
constexpr off_t kMaxFileBytes = 16 << 20;

struct Parsed {
    bool ok = false;
    std::shared_ptr<const regfile::Hive> hive;
    std::string reason; // when not ok
};

struct FileState {
    bool exists = false;
    bool usable = false;
    std::string problem; // why it is not usable
    std::string bytes;
    std::shared_ptr<const regfile::Hive> hive;
};

// The file is not usable: the state says why, and standard error once.
void Refuse(FileState& state, const std::string& path, const std::string& reason)
{
    state.problem = reason;
    WarnOnce(path, reason);
}

// The last file parsed, by path and content: every operation reads the file afresh,
// but parses it only when its bytes differ from the last ones (a start runs some
// fifty operations on the same file).
std::mutex g_cacheMutex;
std::string g_cachePath;
std::string g_cacheBytes;
Parsed g_cacheParsed;

Parsed ParseCached(const std::string& path, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(g_cacheMutex);
    if (g_cacheParsed.hive && g_cachePath == path && g_cacheBytes == bytes) return g_cacheParsed;
    auto result = regfile::Parse(bytes);
    Parsed parsed;
    parsed.ok = result.ok;
    parsed.hive = std::make_shared<const regfile::Hive>(std::move(result.hive));
    if (!result.ok) parsed.reason = "Zeile " + std::to_string(result.line) + ": " + result.error;
    g_cachePath = path;
    g_cacheBytes = bytes;
    g_cacheParsed = parsed;
    return parsed;
}

const std::shared_ptr<const regfile::Hive>& EmptyHive()
{
    static const auto empty = std::make_shared<const regfile::Hive>();
    return empty;
}

// Reads a file through one descriptor to its end. The open never waits (a FIFO in
// the file's place would block it for good), and only a regular file of at most
// kMaxFileBytes is read; a link to one is followed. Empty when the bytes were read,
// else why not; `missing` tells a file that is not there.
std::string ReadBytes(const std::string& path, std::string& bytes, bool& missing)
{
    bytes.clear();
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return std::strerror(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "keine gewöhnliche Datei";
    }
    const std::string tooLarge = "größer als " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    if (st.st_size > kMaxFileBytes) {
        ::close(fd);
        return tooLarge;
    }
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return reason;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > static_cast<std::size_t>(kMaxFileBytes)) {
            // It grew while it was read.
            ::close(fd);
            return tooLarge;
        }
    }
    ::close(fd);
    return std::string();
}

// Reads the store through one descriptor to its end (ReadBytes). An existence test
// by name first is not safe: QFile::exists() reports the file missing now and then
// while another process renames its new version over it, and the store then read as
// empty, every value as absent.
FileState ReadFile(const std::string& path)
{
    FileState state;
    state.hive = EmptyHive();
    bool missing = false;
    const std::string problem = ReadBytes(path, state.bytes, missing);
    if (missing) {
        state.usable = true;
        return state;
    }
    state.exists = true;
    if (!problem.empty()) {
        Refuse(state, path, problem);
        return state;
    }
    Parsed parsed = ParseCached(path, state.bytes);
    if (!parsed.ok) {
        Refuse(state, path, parsed.reason);
        return state;
    }
    state.usable = true;
    state.hive = std::move(parsed.hive);
    return state;
}

// Whether something other than a regular file stands where the lock file belongs
// (a folder, a FIFO, a link): no process can ever hold or give up such a "lock".
// QSaveFile syncs the new file before its rename; the folder's sync puts the rename
// on the disk, so that a power cut after a saved change keeps it.
void SyncFolder(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool LockNameTaken(const std::string& lockPath)
{
    struct stat st {};
    return ::lstat(lockPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// False at once when the lock file cannot be used, else after kLockWait at most.
bool TakeLock(QLockFile& lock, const std::string& lockPath, std::string& error)
{
    // Short steps: the holder keeps the lock only for one read and one write.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::milliseconds(1);
    for (int attempt = 1;; ++attempt) {
        g_lockAttempts = attempt;
        // Before the attempt: QLockFile reads a lock file it cannot take, and the
        // open of a FIFO there would wait for good.
        if (LockNameTaken(lockPath)) {
            error = ": an ihrer Stelle steht keine gewöhnliche Datei";
            return false;
        }
        if (lock.tryLock(0)) return true;
        if (lock.error() == QLockFile::PermissionError) {
            error = ": keine Berechtigung";
            return false;
        }
        if (lock.error() != QLockFile::LockFailedError) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(4)) pause *= 2;
    }
}

} // namespace

void SetRegistryFileForTesting(const std::string& utf8Path)
{
    std::lock_guard<std::mutex> guard(g_pathMutex);
    g_testPath = utf8Path;
    g_warned = false;
}

std::string RegistryFilePath()
{
    {
        std::lock_guard<std::mutex> guard(g_pathMutex);
        if (!g_testPath.empty()) return g_testPath;
    }
    return DefaultPath();
}

namespace regstore {

std::string ReadRegistryFile(const std::string& path, std::string& bytes)
{
    bool missing = false;
    return ReadBytes(path, bytes, missing);
}

ReadStatus Read(std::shared_ptr<const regfile::Hive>& hive)
{
    auto state = ReadFile(RegistryFilePath());
    hive = std::move(state.hive);
    return state.usable ? ReadStatus::Ok : ReadStatus::Unusable;
}

bool Writable()
{
    const std::string path = RegistryFilePath();
    const std::string dir = FolderOf(path);
    if (Exists(path)) return CanWrite(path) && CanWrite(dir);
    if (Exists(dir)) return CanWrite(dir);
    return true;
}

std::string Problem()
{
    const std::string path = RegistryFilePath();
    const FileState state = ReadFile(path);
    if (!state.usable)
        return "Die Einstellungsdatei „" + path + "“ ist unbrauchbar (" + state.problem +
               ") und wird nicht überschrieben.";
    if (!Writable())
        return "Die Einstellungsdatei „" + path +
               "“ kann nicht geschrieben werden: Die Datei oder ihr Ordner ist schreibgeschützt.";
    return {};
}

std::string Update(const std::function<bool(regfile::Hive&, std::string& error)>& change)
{
    const std::string path = RegistryFilePath();
    std::string error;
    if (!MakeFolders(FolderOf(path), error)) return error;

    const std::string lockPath = path + ".lock";
    QLockFile lock(Q(lockPath));
    std::string why;
    if (!TakeLock(lock, lockPath, why))
        return "Die Sperrdatei „" + lockPath + "“ kann nicht belegt werden" + why;

    auto state = ReadFile(path);
    if (!state.usable)
        return "Die Einstellungsdatei „" + path + "“ ist unbrauchbar und wird nicht überschrieben";
    regfile::Hive hive = *state.hive;
    if (!change(hive, error)) return error;

    // A change that changes nothing writes nothing, whatever form the file has.
    if (state.exists && regfile::Serialize(hive) == regfile::Serialize(*state.hive)) return {};
    const auto bytes = regfile::SerializeFile(hive);
    if (!bytes)
        return "„" + path + "“ kann nicht geschrieben werden: ein Name ist kein gültiger Text";
    const std::string& text = *bytes;
    // Never a file that the next read would refuse.
    if (text.size() > static_cast<std::size_t>(kMaxFileBytes))
        return "„" + path + "“ würde größer als " + std::to_string(kMaxFileBytes >> 20) +
               " MiB und wird nicht geschrieben";

    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly))
        return "„" + path + "“ kann nicht geschrieben werden: " + U(file.errorString());
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const std::string reason = std::strerror(errno);
        file.cancelWriting();
        return "„" + path + "“ kann nicht geschrieben werden: " + reason;
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return "„" + path + "“ kann nicht geschrieben werden: " + U(file.errorString());
    SyncFolder(FolderOf(path));
    return {};
}

namespace testing {
int LockAttemptsOfLastUpdate()
{
    return g_lockAttempts;
}
} // namespace testing

} // namespace regstore

} // namespace plat
