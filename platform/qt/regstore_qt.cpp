// The registry store's file side: locking with QLockFile, atomic replace with
// QSaveFile (the way Qt's own settings files are written), POSIX for reading, the
// access checks and the folder's permissions.
#include "platform/regstore.h"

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
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

// Guards g_testPath, which a test may set while other threads ask for the path.
std::mutex g_pathMutex;
std::string g_testPath;
// Set by the first warning. SetRegistryFileForTesting clears it, so each test file can warn once.
std::atomic<bool> g_warned{false};

// How long an update waits for another process's lock before it gives up.
constexpr auto kLockWait = std::chrono::seconds(10);

std::string DefaultPath()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts. A relative or empty value falls back to
    // $HOME/.config.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME, the password database's home folder is used, and "/" when the user has no
        // entry.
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
    // "a/b.reg" gives "a", "/b.reg" gives "/", and "b.reg" gives ".".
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
    // AT_EACCESS checks with the effective ids, the ones the later open and rename use.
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
    // The recursion ends at "/" or ".", whose FolderOf is the folder itself. Missing folders are
    // created from the top down.
    if (parent != dir && !MakeFolders(parent, error)) return false;
    // EEXIST is accepted because another process may create the folder between the Exists test and
    // mkdir.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Der Ordner „" + dir + "“ kann nicht angelegt werden: " + std::strerror(errno);
        return false;
    }
    return true;
}

void WarnOnce(const std::string& path, const std::string& reason)
{
    // exchange lets only the first caller, on any thread, print the warning.
    if (g_warned.exchange(true)) return;
    std::fprintf(
        stderr,
        "Morvek CSV: Die Einstellungsdatei „%s“ ist unbrauchbar (%s). Sie wird weder gelesen noch "
        "überschrieben; bis sie repariert ist, gelten alle Einstellungen als nicht vorhanden.\n",
        path.c_str(), reason.c_str());
    std::fflush(stderr);
}

// A missing file is exists false and usable true, an empty hive. A file that is there but cannot
// be read or parsed is exists true and usable false, and it is never overwritten.
struct FileState {
    bool exists = false;
    bool usable = false;
    std::string bytes;
    regfile::Hive hive;
};

// Reads the file through one descriptor to its end. An existence test by name
// first is not safe: QFile::exists() reports the file missing now and then while
// another process renames its new version over it, and the store then read as
// empty, every value as absent.
FileState ReadFile(const std::string& path)
{
    FileState state;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // When there is no file or no folder, the store is empty and usable.
        if (errno == ENOENT || errno == ENOTDIR) {
            state.usable = true;
            return state;
        }
        // Any other open failure, such as EACCES, counts as an existing file that cannot be read.
        state.exists = true;
        WarnOnce(path, std::strerror(errno));
        return state;
    }
    state.exists = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // strerror is taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            WarnOnce(path, reason);
            return state;
        }
        if (n == 0) break;
        state.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto parsed = regfile::Parse(state.bytes);
    if (!parsed.ok) {
        // The reason names the line where parsing failed, as in "Zeile 12: …".
        WarnOnce(path, "Zeile " + std::to_string(parsed.line) + ": " + parsed.error);
        return state;
    }
    state.usable = true;
    state.hive = std::move(parsed.hive);
    return state;
}

bool TakeLock(QLockFile& lock)
{
    // Short steps: the holder keeps the lock only for one read and one write.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (lock.tryLock(0)) return true;
        // Only LockFailedError, a lock held by another process, is worth waiting for. Any other
        // error ends the attempt at once.
        if (lock.error() != QLockFile::LockFailedError) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // The pause goes 1, 2, 4 ms and then stays at 4 ms, so a 10 s wait makes roughly 2500
        // attempts.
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
        // A set test path wins over the default. The mutex is released before DefaultPath reads
        // the environment.
        if (!g_testPath.empty()) return g_testPath;
    }
    return DefaultPath();
}

namespace regstore {

ReadStatus Read(regfile::Hive& hive)
{
    auto state = ReadFile(RegistryFilePath());
    // For Unusable the hive is left empty, so callers see no keys.
    hive = std::move(state.hive);
    return state.usable ? ReadStatus::Ok : ReadStatus::Unusable;
}

bool Writable()
{
    const std::string path = RegistryFilePath();
    const std::string dir = FolderOf(path);
    // Replacing the file by rename needs a writable folder as well as a writable file.
    if (Exists(path)) return CanWrite(path) && CanWrite(dir);
    if (Exists(dir)) return CanWrite(dir);
    return true;
}

std::string Update(const std::function<bool(regfile::Hive&, std::string& error)>& change)
{
    const std::string path = RegistryFilePath();
    std::string error;
    // The folder must exist before the lock file beside the store can be created.
    if (!MakeFolders(FolderOf(path), error)) return error;

    QLockFile lock(Q(path + ".lock"));
    if (!TakeLock(lock)) {
        return "Die Sperrdatei „" + path + ".lock“ kann nicht belegt werden" +
               (lock.error() == QLockFile::PermissionError ? std::string(": keine Berechtigung")
                                                           : std::string());
    }

    // The file is read again under the lock, so the change applies to what another process wrote
    // last.
    auto state = ReadFile(path);
    if (!state.usable)
        return "Die Einstellungsdatei „" + path + "“ ist unbrauchbar und wird nicht überschrieben";
    if (!change(state.hive, error)) return error;

    const std::string text = regfile::Serialize(state.hive);
    // An existing file whose text would not change is left untouched. A missing file is still
    // written, even when empty, which creates it.
    if (state.exists && state.bytes == text) return {};

    // QSaveFile writes a temporary file and renames it over path on commit, so readers see either
    // the old file or the new one, whole.
    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly))
        return "„" + path + "“ kann nicht geschrieben werden: " + U(file.errorString());
    // 0600 is set on the temporary file before anything is written, whatever the umask.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const std::string reason = std::strerror(errno);
        // The temporary file is discarded and the store stays as it was.
        file.cancelWriting();
        return "„" + path + "“ kann nicht geschrieben werden: " + reason;
    }
    // A short write or a failed commit leaves the old file in place.
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return "„" + path + "“ kann nicht geschrieben werden: " + U(file.errorString());
    return {};
}

} // namespace regstore

} // namespace plat
