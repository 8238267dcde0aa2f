// The device transfer: once per cycle, every device of the vendor library.
#include "device/Transfer.h"

#include "device/TransferCheck.h"
#include "device/WorkingCopy.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const String kTransferFailed = u"Fehler bei der Übertragung";

// The settings collision last reported: said once while it lasts, as the merge run
// says its own, so that an unattended program does not stop at a box every cycle.
String lastCollision;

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
    AnsiString CSV_Datei;
    AnsiString Export_Datei;
};

TAnsiSettings ToAnsiSettings(const TransferSettings& settings)
{
    return TAnsiSettings{
        ToAnsi(settings.Source_Datei),   ToAnsi(DeviceFileName(settings.Source_Datei)),
        ToAnsi(settings.Sicherungspfad), ToAnsi(settings.Ausgabepfad),
        ToAnsi(settings.Lockup_Datei),   ToAnsi(settings.Lockup_Geraet),
        ToAnsi(settings.CSV_Datei),      ToAnsi(settings.Export_Datei)};
}

struct TCycleState {
    transfer::CycleCopies workingCopies;
    // Converted once per cycle, in the first device's turn: inside its guard, so a
    // conversion that fails is that device's transfer error, as any other step's.
    std::optional<TAnsiSettings> ansi;
    // Checked then too: settings that keep the transfer from working are said once
    // while they last, and the steps they concern are left out.
    transfer::TransferCheck check;
};

// Hands the fetched record file (its backup copy) to the merge as the working copy.
// True when the device may be emptied: the working copy is complete, or a copy of
// an earlier cycle with the same bytes waits already.
bool PlaceWorkingCopy(const TransferSettings& settings, const TAnsiSettings& ansi,
                      const AnsiString& backupPath, TCycleState& cycle, ITransferHost& host)
{
    const AnsiString& folder = ansi.Ausgabepfad;
    const AnsiString& fileName = ansi.deviceFileName;
    // The program ended after the working copy was made but before the device was
    // emptied: the device delivers the same record file again.
    if (transfer::WaitsAlready(folder, fileName, backupPath, cycle.workingCopies)) return true;
    const AnsiString workingPath =
        transfer::WorkingCopyPath(folder, fileName, settings.Nur_Geraet, cycle.workingCopies);
    // The master list and the export file are never replaced by records: the device
    // keeps its record file until the settings are mended.
    const bool master = plat::SameFile(workingPath, ansi.CSV_Datei);
    if (master || plat::SameFile(workingPath, ansi.Export_Datei)) {
        const String collision = u"Fehler in den Einstellungen: " +
                                 (master ? u"CSV-Datei " + settings.CSV_Datei
                                         : u"Export-Datei " + settings.Export_Datei) +
                                 u" liegt im Ausgabe-Pfad unter dem Namen der Datei im Gerät!";
        if (collision != lastCollision) host.Message(collision);
        lastCollision = collision;
        return false;
    }
    lastCollision.clear();
    return plat::CopyFile(backupPath, workingPath, !settings.Nur_Geraet);
}

// Deletes what the program left when it ended in the middle of a transfer: a
// fetch's part file in the backup folder, a copy's scratch file beside a working
// copy. Only names the transfer itself makes; once per folder and program run, since
// only a crash leaves them.
void DeleteLeftovers(const TAnsiSettings& ansi)
{
    static std::set<AnsiString> done;
    if (done.insert("B" + ansi.Sicherungspfad).second) {
        std::vector<AnsiString> parts;
        plat::FindMatches(ansi.Sicherungspfad + "~*.txt.part", parts);
        for (const AnsiString& name : parts)
            plat::DeleteFile(plat::ExtractFilePath(ansi.Sicherungspfad + "~") + name);
    }
    if (ansi.deviceFileName.empty()) return;
    // The working copy and its numbered names: "~Inventur.txt", "~Inventur_2.txt", ...
    const AnsiString numbered = plat::NumberedName(ansi.deviceFileName, 2);
    const std::size_t at = numbered.rfind("_2");
    const AnsiString pattern =
        ansi.Ausgabepfad + numbered.substr(0, at) + "*" + numbered.substr(at + 2);
    if (done.insert("A" + pattern).second) plat::DeleteCopyLeftovers(pattern);
}

void TransferSteps(const TransferSettings& settings, IGelmar& library, std::int32_t handle,
                   TCycleState& cycle, ITransferHost& host)
{
    if (!cycle.ansi) {
        cycle.check = transfer::CycleTransferCheck(settings, host);
        cycle.ansi = ToAnsiSettings(settings);
        if (cycle.check.fetch) DeleteLeftovers(*cycle.ansi);
    }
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
    const std::int32_t fetched =
        cycle.check.fetch ? library.Fetch(handle, devicePath.c_str(), part.path.c_str()) : 0;
    // Lazy: MakeDurable below syncs the backup copy and its folder.
    if (fetched != 0 && plat::FileExists(part.path) &&
        plat::MoveFile(part.path, backupPath, plat::MoveSync::Lazy)) {
        // The record file leaves the device only once the backup copy and the working
        // copy are both complete: a crash before that leaves it on the device. When the
        // working copy cannot be made, the device keeps the record file for the next
        // cycle, and this cycle's backup copy goes, so that a blocked output folder
        // does not add one to the backup folder every cycle.
        // The library does not sync what it writes: its copy is made durable here
        // (before the working copy, which would otherwise stand without it), the
        // working copy by the copy itself, so that a power cut after the removal
        // keeps both.
        if (plat::MakeDurable(backupPath) &&
            PlaceWorkingCopy(settings, ansi, backupPath, cycle, host))
            library.Remove(handle, devicePath.c_str());
        else
            plat::DeleteFile(backupPath);
    }

    if (settings.Lockup && cycle.check.lockup) {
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
            TransferSteps(settings, library, handle, cycle, host);
        } catch (...) {
            failed = true;
        }
        if (failed) host.Message(kTransferFailed);
        library.Close(handle);
    }
}
