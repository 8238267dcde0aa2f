// The device transfer: once per cycle, every device of the vendor library.
#include "device/Transfer.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace {

const String kTransferFailed = u"Fehler bei der Übertragung";

void AppendDigits(AnsiString& text, int value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    text += digits;
}

using plat::NameTaken;

// The name the library fetches into; the file takes its backup name only once the
// fetch has returned, so that a fetch broken off (or a crash) never leaves half a
// record file under a name that looks like a whole one.
AnsiString PartPath(const AnsiString& backupPath)
{
    return backupPath + ".part";
}

// The backup copy's name: never one that is taken, for the copy or while it is fetched.
AnsiString FreeBackupPath(const AnsiString& folder, const AnsiString& stamp)
{
    const AnsiString first = folder + "~" + stamp + ".txt";
    AnsiString path = first;
    for (int n = 2; NameTaken(path) || NameTaken(PartPath(path)); ++n)
        path = plat::NumberedName(first, n);
    return path;
}

// The working copy's name. The first device of a cycle gets the record file's own
// name and replaces a working copy of an earlier cycle; every further device of the
// same cycle gets the next name with a suffix that is neither taken nor used yet.
AnsiString WorkingCopyPath(const AnsiString& folder, const AnsiString& fileName,
                           std::set<AnsiString>& usedThisCycle)
{
    AnsiString path = folder + fileName;
    if (!fileName.empty() && usedThisCycle.count(path) != 0) {
        const AnsiString own = path;
        for (int n = 2; usedThisCycle.count(path) != 0 || NameTaken(path); ++n)
            path = plat::NumberedName(own, n);
    }
    usedThisCycle.insert(path);
    return path;
}

// The Lockup file's name after sending: "~" before its file name, in its own folder.
AnsiString MarkedLockupPath(const AnsiString& path)
{
    return plat::ExtractFilePath(path) + "~" + plat::ExtractFileName(path);
}

// The settings as 8-bit text, the form the library and the file services take.
struct TAnsiSettings {
    AnsiString Source_Datei;
    AnsiString deviceFileName; // the file-name part of Source_Datei
    AnsiString Sicherungspfad;
    AnsiString Ausgabepfad;
    AnsiString Lockup_Datei;
    AnsiString Lockup_Geraet;
};

TAnsiSettings ToAnsiSettings(const TransferSettings& settings)
{
    return TAnsiSettings{
        ToAnsi(settings.Source_Datei),   ToAnsi(DeviceFileName(settings.Source_Datei)),
        ToAnsi(settings.Sicherungspfad), ToAnsi(settings.Ausgabepfad),
        ToAnsi(settings.Lockup_Datei),   ToAnsi(settings.Lockup_Geraet)};
}

struct TCycleState {
    std::set<AnsiString> workingCopies;
    // Converted once per cycle, in the first device's turn: inside its guard, so a
    // conversion that fails is that device's transfer error, as any other step's.
    std::optional<TAnsiSettings> ansi;
};

void TransferSteps(const TransferSettings& settings, IGelmar& library, std::int32_t handle,
                   TCycleState& cycle)
{
    if (!cycle.ansi) cycle.ansi = ToAnsiSettings(settings);
    const TAnsiSettings& ansi = *cycle.ansi;
    const AnsiString stamp = TransferStamp(plat::Now());
    const AnsiString backupPath = FreeBackupPath(ansi.Sicherungspfad, stamp);
    const AnsiString& devicePath = ansi.Source_Datei;

    // What a fetch that failed or broke off left behind goes, whichever way the
    // steps end.
    struct TPartFile {
        AnsiString path;
        ~TPartFile()
        {
            if (plat::FileExists(path)) plat::DeleteFile(path);
        }
    } part{PartPath(backupPath)};
    const std::int32_t fetched = library.Fetch(handle, devicePath.c_str(), part.path.c_str());
    if (fetched != 0 && plat::FileExists(part.path) && plat::MoveFile(part.path, backupPath)) {
        // The working copy comes before the removal: a crash in between leaves the
        // record file on the device, and the next fetch replaces the working copy
        // with the same records instead of leaving them in the backup folder only.
        const AnsiString workingPath =
            WorkingCopyPath(ansi.Ausgabepfad, ansi.deviceFileName, cycle.workingCopies);
        plat::CopyFile(backupPath, workingPath, false);
        // The record file leaves the device only once its copy is on the PC.
        library.Remove(handle, devicePath.c_str());
    }

    if (settings.Lockup) {
        const AnsiString& lockupPath = ansi.Lockup_Datei;
        if (plat::FileExists(lockupPath)) {
            library.Send(handle, lockupPath.c_str(), ansi.Lockup_Geraet.c_str());
            plat::MoveFile(lockupPath, MarkedLockupPath(lockupPath));
        }
    }
}

} // namespace

AnsiString TransferStamp(const TDateTimeParts& now)
{
    AnsiString stamp;
    AppendDigits(stamp, now.Year, 4);
    AppendDigits(stamp, now.Month, 2);
    AppendDigits(stamp, now.Day, 2);
    AppendDigits(stamp, now.Month, 2);
    const bool midnight =
        now.Hour == 0 && now.Minute == 0 && now.Second == 0 && now.Millisecond == 0;
    if (!midnight) {
        AppendDigits(stamp, now.Hour, 2);
        AppendDigits(stamp, now.Minute, 2);
        AppendDigits(stamp, now.Second, 2);
    }
    return stamp;
}

String DeviceFileName(const String& devicePath)
{
    const std::size_t backslash = devicePath.rfind(u'\\');
    return backslash == String::npos ? devicePath : devicePath.substr(backslash + 1);
}

void RunTransfer(const TransferSettings& settings, IGelmar& library, TransferBuffers& buffers,
                 ITransferHost& host)
{
    TCycleState cycle;
    const std::int32_t count = library.CountDevices();
    for (std::int32_t index = 0; index < count; ++index) {
        // The description buffer lives for this device's turn only.
        struct TRelease {
            TransferBuffers& buffers;
            ~TRelease()
            {
                buffers.Info_Puffer.clear();
                buffers.Info_Puffer.shrink_to_fit();
            }
        } release{buffers};

        const std::int32_t length = library.DescriptionLength();
        buffers.Info_Groesse = length < 0 ? 0 : length;
        buffers.Info_Puffer.assign(static_cast<std::size_t>(buffers.Info_Groesse) + 1, '\0');
        library.Describe(index, buffers.Info_Puffer.data(), &buffers.Info_Groesse);

        const std::int32_t handle = library.Open(2, index + 1);
        if (handle == 0) continue;

        bool failed = false;
        try {
            TransferSteps(settings, library, handle, cycle);
        } catch (...) {
            failed = true;
        }
        if (failed) host.Message(kTransferFailed);
        library.Close(handle);
    }
}
