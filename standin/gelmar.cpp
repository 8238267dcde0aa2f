// Gelmar.dll stand-in: simulates devices as folders, so that the tool can be tried
// and tested without hardware.
//
// - The devices are the sub-folders of the folder named by the environment variable
//   GELMAR_GERAETE, or of "Geraete" beside this library when it is unset; in name
//   order, the first is device number 1.
// - A device path such as "\Daten\Inventur.txt" names "Daten/Inventur.txt" inside
//   the device's folder; a path that would leave the folder is refused.
// - A device whose folder holds a file ".offline" cannot be opened.
// - A device whose folder holds a file ".zugriffsfehler" makes the fetch fault: it
//   writes through a null pointer, as a defective vendor library would (for the
//   tests of the program's guard around vendor calls).
// - Every path handed in is 8-bit text in the ANSI code page (Windows-1252 on Linux,
//   the system's code page on Windows); PC paths are native paths.
// - Results: 0 for failure, non-zero for success.
// - A fetch creates its PC file anew: a file or link under the name is removed first
//   and the new file never follows a link.
// - For crash tests, GELMAR_ABSTURZ_NACH_BYTES=<n> makes a fetch write the first n
//   bytes of the file to the PC and then end the calling process at once, as a
//   crash in the middle of a transfer would.
//
// This file holds the operations; gelmar_posix.cpp and gelmar_win.cpp the parts that
// differ per system (gelmar_side.h). On Linux each operation is exported under the
// name the program's loader derives from its ordinal ("Gelmar_Ordinal_<n>"); on
// Windows gelmar.def exports the same functions by ordinal only.
#include "communication.h"
#include "gelmar_side.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path U8Path(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string U8Text(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The device folders in name order.
std::vector<fs::path> DeviceFolders()
{
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(gelmar::DevicesRoot(), ec), end; !ec && it != end;
         it.increment(ec)) {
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
    const std::string text = gelmar::AnsiToUtf8(devicePath);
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
        file /= U8Path(p);
    return file;
}

fs::path OpenFolder(std::int32_t handle)
{
    const char* folder = Communication_Folder(handle);
    return folder == nullptr ? fs::path() : U8Path(folder);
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

std::string ReadAll(const fs::path& from)
{
    std::ifstream in(from, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fetch: the device file's bytes into a new file at `to`, never written through a
// file or link planted under that name.
bool FetchInto(const fs::path& from, const fs::path& to)
{
    if (!IsFile(from)) return false;
    return gelmar::WriteNewFile(to, ReadAll(from));
}

// The crash in the middle of a fetch that GELMAR_ABSTURZ_NACH_BYTES asks for.
[[noreturn]] void CrashAfterPartOf(const fs::path& from, const fs::path& to, const char* bytes)
{
    std::string content = ReadAll(from);
    content.resize(std::min<std::size_t>(content.size(), std::strtoul(bytes, nullptr, 10)));
    gelmar::WriteNewFile(to, content);
    gelmar::KillProcess();
}

// The fault that ".zugriffsfehler" asks for: a write through a null pointer.
void FaultInside()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

constexpr std::int32_t kDescriptionLength = 255;

} // namespace

// 2: count devices.
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_2()
{
    try {
        return static_cast<std::int32_t>(DeviceFolders().size());
    } catch (...) {
        return 0;
    }
}

// 3: description length.
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_3()
{
    return kDescriptionLength;
}

// 4: describe device: the name of the device's folder, cut to *length bytes and
// terminated; *length receives the length written.
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_4(std::int32_t index, char* buffer,
                                                       std::int32_t* length)
{
    try {
        if (buffer == nullptr || length == nullptr || *length < 0) return 0;
        const auto folders = DeviceFolders();
        if (index < 0 || static_cast<std::size_t>(index) >= folders.size()) return 0;
        const std::string name = U8Text(folders[static_cast<std::size_t>(index)].filename());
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
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_1(std::int32_t kind, std::int32_t number,
                                                       std::int32_t, std::int32_t, std::int32_t,
                                                       std::int32_t, std::int32_t, std::int32_t)
{
    try {
        if (kind != 2) return 0;
        const auto folders = DeviceFolders();
        if (number < 1 || static_cast<std::size_t>(number) > folders.size()) return 0;
        const fs::path& folder = folders[static_cast<std::size_t>(number - 1)];
        std::error_code ec;
        if (fs::exists(folder / ".offline", ec)) return 0;
        return Communication_Connect(U8Text(folder).c_str());
    } catch (...) {
        return 0;
    }
}

// 202: fetch file: copies the device file to the PC path.
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_202(std::int32_t handle,
                                                         const char* devicePath, const char* pcPath,
                                                         std::int32_t)
{
    bool fault = false;
    try {
        const fs::path folder = OpenFolder(handle);
        if (folder.empty() || pcPath == nullptr || *pcPath == '\0') return 0;
        const fs::path file = DeviceFile(folder, devicePath);
        if (file.empty()) return 0;
        const fs::path target = U8Path(gelmar::AnsiToUtf8(pcPath));
        if (const char* crash = std::getenv("GELMAR_ABSTURZ_NACH_BYTES"); crash && IsFile(file))
            CrashAfterPartOf(file, target, crash);
        std::error_code ec;
        fault = fs::exists(folder / ".zugriffsfehler", ec);
        if (!fault) return FetchInto(file, target) ? 1 : 0;
    } catch (...) {
        return 0;
    }
    // The fault comes once this call's own objects are gone: a fault breaks the call
    // off where it stands, and the paths it still held were lost with their memory
    // (about 1.4 KB of heap a fault). The library's state stays as it was.
    FaultInside();
    return 0;
}

// 204: remove file from the device.
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_204(std::int32_t handle,
                                                         const char* devicePath)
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
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_201(std::int32_t handle, const char* pcPath,
                                                         const char* devicePath, std::int32_t,
                                                         std::int32_t)
{
    try {
        const fs::path folder = OpenFolder(handle);
        if (folder.empty() || pcPath == nullptr || *pcPath == '\0') return 0;
        const fs::path file = DeviceFile(folder, devicePath);
        const fs::path source = U8Path(gelmar::AnsiToUtf8(pcPath));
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
GELMAR_EXPORT std::int32_t GELMAR_API Gelmar_Ordinal_101(std::int32_t handle)
{
    return Communication_Release(handle);
}
