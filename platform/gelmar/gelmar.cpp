// Gelmar.dll stand-in: simulates devices as folders, so that the tool can be tried
// and tested without hardware.
//
// - The devices are the sub-folders of the folder named by the environment variable
//   GELMAR_GERAETE, or of "Geraete" beside this library when it is unset; in name
//   order, the first is device number 1.
// - A device path such as "\Daten\Inventur.txt" names "Daten/Inventur.txt" inside
//   the device's folder; a path that would leave the folder is refused.
// - A device whose folder holds a file ".offline" cannot be opened.
// - Every path handed in is 8-bit Windows-1252 text; PC paths are native paths.
// - Results: 0 for failure, non-zero for success.
// - A fetch creates its PC file anew: a file or link under the name is removed first
//   and the new file never follows a link.
// - For crash tests, GELMAR_ABSTURZ_NACH_BYTES=<n> makes a fetch write the first n
//   bytes of the file to the PC and then end the calling process at once (SIGKILL),
//   as a crash in the middle of a transfer would.
//
// Each operation is exported under the name the program's loader derives from its
// ordinal ("Gelmar_Ordinal_<n>").
#include "communication.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

#define GELMAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones keep their C1 code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string AnsiToUtf8(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        char32_t c = byte;
        if (byte >= 0x80 && byte < 0xA0) c = kHighControls[byte - 0x80];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The folder that holds the device folders.
fs::path DevicesRoot()
{
    if (const char* root = std::getenv("GELMAR_GERAETE"); root != nullptr) return fs::path(root);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DevicesRoot), &info) != 0 && info.dli_fname != nullptr)
        return fs::path(info.dli_fname).parent_path() / "Geraete";
    return fs::path("Geraete");
}

// The device folders in name order.
std::vector<fs::path> DeviceFolders()
{
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(DevicesRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The file inside the device folder that a device path names; empty when the path
// names no file there (empty, or leaving the folder).
fs::path DeviceFile(const fs::path& folder, const char* devicePath)
{
    if (devicePath == nullptr) return {};
    const std::string text = AnsiToUtf8(devicePath);
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!flush()) return {};
        } else {
            part += c;
        }
    }
    if (text.empty() || text.back() == '\\' || text.back() == '/') return {};
    if (!flush() || parts.empty()) return {};
    fs::path file = folder;
    for (const auto& p : parts)
        file /= p;
    return file;
}

fs::path OpenFolder(std::int32_t handle)
{
    const char* folder = Communication_Folder(handle);
    return folder == nullptr ? fs::path() : fs::path(folder);
}

bool IsFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Copies a file, replacing the target.
bool CopyOver(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (!IsFile(from) || fs::is_directory(to, ec)) return false;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// Creates the fetch's target anew: what stands under the name (a file or a link,
// never a folder) is removed, and the new file is created exclusively without
// following a link, so a name planted on the PC is never written through. -1 on failure.
int CreateFetchTarget(const fs::path& to)
{
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(to.c_str()) != 0))
        return -1;
    return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAll(const fs::path& from)
{
    std::string content;
    if (FILE* in = std::fopen(from.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            content.append(buffer, n);
        std::fclose(in);
    }
    return content;
}

// The fetch: the device file's bytes into a new file at `to`.
bool FetchInto(const fs::path& from, const fs::path& to)
{
    if (!IsFile(from)) return false;
    const std::string content = ReadAll(from);
    const int fd = CreateFetchTarget(to);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, content);
    return (::close(fd) == 0) && written;
}

// The crash in the middle of a fetch that GELMAR_ABSTURZ_NACH_BYTES asks for.
void CrashAfterPartOf(const fs::path& from, const fs::path& to, const char* bytes)
{
    std::string content = ReadAll(from);
    content.resize(std::min<std::size_t>(content.size(), std::strtoul(bytes, nullptr, 10)));
    const int fd = CreateFetchTarget(to);
    if (fd >= 0) {
        WriteAll(fd, content);
        ::close(fd);
    }
    ::raise(SIGKILL);
}

constexpr std::int32_t kDescriptionLength = 255;

} // namespace

// 2: count devices.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_2()
{
    try {
        return static_cast<std::int32_t>(DeviceFolders().size());
    } catch (...) {
        return 0;
    }
}

// 3: description length.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_3()
{
    return kDescriptionLength;
}

// 4: describe device: the name of the device's folder, cut to *length bytes and
// terminated; *length receives the length written.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_4(std::int32_t index, char* buffer, std::int32_t* length)
{
    try {
        if (buffer == nullptr || length == nullptr || *length < 0) return 0;
        const auto folders = DeviceFolders();
        if (index < 0 || static_cast<std::size_t>(index) >= folders.size()) return 0;
        const std::string name = folders[static_cast<std::size_t>(index)].filename().string();
        const auto size = std::min<std::size_t>(name.size(), static_cast<std::size_t>(*length));
        std::memcpy(buffer, name.data(), size);
        buffer[size] = '\0';
        *length = static_cast<std::int32_t>(size);
        return 1;
    } catch (...) {
        return 0;
    }
}

// 1: open device (kind 2, device number from 1, six reserved zeros): the handle.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_1(std::int32_t kind, std::int32_t number, std::int32_t,
                                            std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                            std::int32_t)
{
    try {
        if (kind != 2) return 0;
        const auto folders = DeviceFolders();
        if (number < 1 || static_cast<std::size_t>(number) > folders.size()) return 0;
        const fs::path& folder = folders[static_cast<std::size_t>(number - 1)];
        std::error_code ec;
        if (fs::exists(folder / ".offline", ec)) return 0;
        return Communication_Connect(folder.string().c_str());
    } catch (...) {
        return 0;
    }
}

// 202: fetch file: copies the device file to the PC path.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_202(std::int32_t handle, const char* devicePath,
                                              const char* pcPath, std::int32_t)
{
    try {
        const fs::path folder = OpenFolder(handle);
        if (folder.empty() || pcPath == nullptr || *pcPath == '\0') return 0;
        const fs::path file = DeviceFile(folder, devicePath);
        if (file.empty()) return 0;
        if (const char* crash = std::getenv("GELMAR_ABSTURZ_NACH_BYTES"); crash && IsFile(file))
            CrashAfterPartOf(file, fs::path(AnsiToUtf8(pcPath)), crash);
        return FetchInto(file, fs::path(AnsiToUtf8(pcPath))) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// 204: remove file from the device.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_204(std::int32_t handle, const char* devicePath)
{
    try {
        const fs::path folder = OpenFolder(handle);
        if (folder.empty()) return 0;
        const fs::path file = DeviceFile(folder, devicePath);
        if (file.empty() || !IsFile(file)) return 0;
        std::error_code ec;
        return fs::remove(file, ec) && !ec ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// 201: send file: copies the PC file onto the device path, creating folders.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_201(std::int32_t handle, const char* pcPath,
                                              const char* devicePath, std::int32_t, std::int32_t)
{
    try {
        const fs::path folder = OpenFolder(handle);
        if (folder.empty() || pcPath == nullptr || *pcPath == '\0') return 0;
        const fs::path file = DeviceFile(folder, devicePath);
        const fs::path source(AnsiToUtf8(pcPath));
        if (file.empty() || !IsFile(source)) return 0;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) return 0;
        return CopyOver(source, file) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// 101: close: releases the handle.
GELMAR_EXPORT std::int32_t Gelmar_Ordinal_101(std::int32_t handle)
{
    return Communication_Release(handle);
}
