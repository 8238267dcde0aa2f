// Loading Gelmar.dll and calling its eight operations by ordinal.
#include "device/GelmarLibrary.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/library/guard.h"
#include "platform/library/library.h"

#include <filesystem>
#include <string>

namespace {

using plat::VendorOperation;
using CountFn = VendorOperation<>;
using LengthFn = VendorOperation<>;
using DescribeFn = VendorOperation<std::int32_t, char*, std::int32_t*>;
using OpenFn = VendorOperation<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, std::int32_t>;
using FetchFn = VendorOperation<std::int32_t, const char*, const char*, std::int32_t>;
using RemoveFn = VendorOperation<std::int32_t, const char*>;
using SendFn = VendorOperation<std::int32_t, const char*, const char*, std::int32_t, std::int32_t>;
using CloseFn = VendorOperation<std::int32_t>;

// Whether a file is at a UTF-8 path. The file services take the ANSI code page; a
// path that it cannot spell counts as a file, so the program's folder, which comes
// first, keeps its place (a library missing there then fails to load, with the
// loader's message).
bool IsFile(const std::string& pathUtf8)
{
    const AnsiString path = Utf8ToAnsi(pathUtf8);
    if (AnsiToUtf8(path) != pathUtf8) return true;
    return plat::FileExists(path);
}

class TGelmarLibrary final : public IGelmar {
public:
    bool Load(const std::string& path, std::string& error)
    {
        if (!library_.Load(path)) {
            error = library_.ErrorText();
            return false;
        }
        return Resolve(count_, 2, error) && Resolve(length_, 3, error) &&
               Resolve(describe_, 4, error) && Resolve(open_, 1, error) &&
               Resolve(fetch_, 202, error) && Resolve(remove_, 204, error) &&
               Resolve(send_, 201, error) && Resolve(close_, 101, error);
    }

    // Every call runs under the guard: a fault inside the library becomes an
    // exception here (EExternalException), as the desktop platform raises it.
    std::int32_t CountDevices() override
    {
        return plat::GuardedCall([&] { return count_(); });
    }
    std::int32_t DescriptionLength() override
    {
        return plat::GuardedCall([&] { return length_(); });
    }
    std::int32_t Describe(std::int32_t index, char* buffer, std::int32_t* length) override
    {
        return plat::GuardedCall([&] { return describe_(index, buffer, length); });
    }
    std::int32_t Open(std::int32_t kind, std::int32_t number) override
    {
        return plat::GuardedCall([&] { return open_(kind, number, 0, 0, 0, 0, 0, 0); });
    }
    std::int32_t Fetch(std::int32_t handle, const char* devicePath, const char* pcPath) override
    {
        return plat::GuardedCall([&] { return fetch_(handle, devicePath, pcPath, 0); });
    }
    std::int32_t Remove(std::int32_t handle, const char* devicePath) override
    {
        return plat::GuardedCall([&] { return remove_(handle, devicePath); });
    }
    std::int32_t Send(std::int32_t handle, const char* pcPath, const char* devicePath) override
    {
        return plat::GuardedCall([&] { return send_(handle, pcPath, devicePath, 0, 0); });
    }
    std::int32_t Close(std::int32_t handle) override
    {
        return plat::GuardedCall([&] { return close_(handle); });
    }

private:
    template <typename Fn> bool Resolve(Fn& fn, int ordinal, std::string& error)
    {
        void* address = library_.ProcByOrdinal(ordinal);
        if (address == nullptr) {
            error = library_.ErrorText();
            return false;
        }
        fn = reinterpret_cast<Fn>(address);
        return true;
    }

    plat::TLibrary library_;
    CountFn count_ = nullptr;
    LengthFn length_ = nullptr;
    DescribeFn describe_ = nullptr;
    OpenFn open_ = nullptr;
    FetchFn fetch_ = nullptr;
    RemoveFn remove_ = nullptr;
    SendFn send_ = nullptr;
    CloseFn close_ = nullptr;
};

} // namespace

std::string GelmarLibraryPath(const std::string& programDirUtf8)
{
    const std::string name = "Gelmar.dll";
    // The working folder is named "./" so that the loader does not search its own paths.
    const std::string inWorkingFolder = "./" + name;
    if (programDirUtf8.empty()) return inWorkingFolder;
    std::string inProgramDir = plat::IncludeTrailingPathDelimiter(programDirUtf8) + name;
    if (IsFile(inProgramDir) || !IsFile(inWorkingFolder)) return inProgramDir;
    return inWorkingFolder;
}

std::unique_ptr<IGelmar> LoadGelmarLibrary(const std::string& programDirUtf8, std::string& error)
{
    auto library = std::make_unique<TGelmarLibrary>();
    if (!library->Load(GelmarLibraryPath(programDirUtf8), error)) return nullptr;
    error.clear();
    return library;
}

String VendorLibraryProblem(const std::string& programDirUtf8, const std::string& loaderError)
{
    const std::string gelmar = GelmarLibraryPath(programDirUtf8);
    // Both belong beside the Gelmar.dll that is loaded (the system finds the library
    // it imports there); named as the user finds it, without the closing delimiter.
    std::string folder = plat::ExtractFilePath(gelmar);
    if (folder == "./") {
        const std::u8string cwd = std::filesystem::current_path().u8string();
        folder.assign(cwd.begin(), cwd.end());
    }
    while (folder.size() > 1 && plat::IsPathDelimiter(folder.back()) &&
           folder[folder.size() - 2] != ':')
        folder.pop_back();

    String what;
    if (!IsFile(gelmar)) {
        what = u"Gelmar.dll fehlt!";
    } else if (!IsFile(plat::ExtractFilePath(gelmar) + "Communication.dll") &&
               !IsFile("./Communication.dll")) {
        what = u"Communication.dll fehlt!";
    } else {
        // Most often a library of the other width beside the program (the 32-bit
        // vendor library beside the 64-bit program): the loader's reason does not say so.
        const String bits = sizeof(void*) == 8 ? u"64" : u"32";
        what = u"Gelmar.dll kann nicht geladen werden: " + FromUtf8(loaderError) +
               u"!\nGelmar.dll und Communication.dll müssen zum Programm passen (32 oder 64 "
               u"Bit): dieses Programm ist ein " +
               bits + u"-Bit-Programm und braucht die " + bits + u"-Bit-Bibliotheken.";
    }
    return what +
           u"\nGelmar.dll und Communication.dll des Geräteherstellers gehören in den Ordner " +
           FromUtf8(folder) + u"!\nProgramm wird beendet!";
}
