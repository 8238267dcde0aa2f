// The device transfer: once per cycle, every device of the vendor library.
#include "device/Transfer.h"

#include "device/TransferCheck.h"
#include "handoff/Delivery.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

#include <cstddef>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

const String kTransferFailed = u"Fehler bei der Übertragung";

void AppendDigits(AnsiString& text, int value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    text += digits;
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
    explicit TCycleState(TransferMemory& memory) : memory(memory) {}

    TransferMemory& memory; // the cycle owner's, from one cycle to the next
    handoff::CycleCopies workingCopies;
    // Converted once per cycle, in the first device's turn: inside its guard, so a
    // conversion that fails is that device's transfer error, as any other step's.
    std::optional<TAnsiSettings> ansi;
    // Checked then too: settings that keep the transfer from working are said once
    // while they last, and the steps they concern are left out.
    transfer::TransferCheck check;
};

// The library reported the fetch as failed, yet bytes arrived: the
// device keeps its record file (a device never emptied loses nothing), and the site
// is told once, in case its library reports success with 0.
void TellFetchResult(const TAnsiSettings& ansi, std::int32_t device, std::int32_t result,
                     TransferMemory& memory, ITransferHost& host)
{
    if (!memory.toldFetchResult.insert({device, ansi.Source_Datei}).second) return;
    host.Message(u"Gerät " + FromAnsi(std::to_string(device)) + u": die Gerätebibliothek meldet " +
                 u"beim Abholen der Datei " + FromAnsi(ansi.Source_Datei) + u" den Wert " +
                 FromAnsi(std::to_string(result)) +
                 u" (fehlgeschlagen), obwohl Daten ankamen. Die Datei bleibt im Gerät und " +
                 u"wird nicht abgeglichen!");
}

// Hands the fetched record file (its backup copy) to the merge as the working copy,
// and empties the device once it is complete. False when the device keeps its
// record file.
bool Deliver(const TransferSettings& settings, const TAnsiSettings& ansi,
             const handoff::FetchMark& mark, const AnsiString& backupPath, TCycleState& cycle,
             IGelmar& library, std::int32_t handle, ITransferHost& host)
{
    const AnsiString& devicePath = ansi.Source_Datei;
    // The program ended after the working copy was made but before the device's
    // removal returned: the device delivers the same record file again.
    // The mark goes only with a removal that returned success: should the device keep
    // the file, the mark must still tell its next fetch apart.
    if (handoff::FetchedAgain(mark, backupPath)) {
        if (library.Remove(handle, devicePath.c_str()) != 0) handoff::ClearFetchMark(mark);
        return true;
    }
    const AnsiString workingPath = handoff::WorkingCopyPath(ansi.Ausgabepfad, ansi.deviceFileName,
                                                            settings.Nur_Geraet, cycle.workingCopies);
    // The master list and the export file are never replaced by records: the device
    // keeps its record file until the settings are mended.
    const bool master = plat::SameFile(workingPath, ansi.CSV_Datei);
    if (master || plat::SameFile(workingPath, ansi.Export_Datei)) {
        const String collision = u"Fehler in den Einstellungen: " +
                                 (master ? u"CSV-Datei " + settings.CSV_Datei
                                         : u"Export-Datei " + settings.Export_Datei) +
                                 u" liegt im Ausgabe-Pfad unter dem Namen der Datei im Gerät!";
        if (collision != cycle.memory.lastCollision) host.Message(collision);
        cycle.memory.lastCollision = collision;
        return false;
    }
    cycle.memory.lastCollision.clear();
    // The mark stands before the working copy does: a crash anywhere from here to the
    // removal's return leaves both, and the next fetch of these bytes is told apart.
    if (!handoff::MarkFetch(mark, workingPath, backupPath)) return false;
    if (!plat::CopyFile(backupPath, workingPath, !settings.Nur_Geraet)) {
        handoff::ClearFetchMark(mark);
        return false;
    }
    // A removal the library reports as failed leaves the record file on the device,
    // which delivers it again: its working copy goes, or the merge would take it
    // twice. The backup copy stays, in case the device did forget it; the mark stays
    // while the working copy does, so that the next fetch is told apart.
    // A removal that throws counts the same way, before the transfer's message.
    std::int32_t removed = 0;
    try {
        removed = library.Remove(handle, devicePath.c_str());
    } catch (...) {
        if (plat::DeleteFile(workingPath)) handoff::ClearFetchMark(mark);
        throw;
    }
    if (removed == 0 && !plat::DeleteFile(workingPath)) return true;
    handoff::ClearFetchMark(mark);
    return true;
}

void TransferSteps(const TransferSettings& settings, IGelmar& library, std::int32_t device,
                   std::int32_t handle, TCycleState& cycle, ITransferHost& host)
{
    if (!cycle.ansi) {
        cycle.check = transfer::CycleTransferCheck(settings, cycle.memory, host);
        cycle.ansi = ToAnsiSettings(settings);
        if (cycle.check.fetch)
            handoff::DeleteTransferLeftovers(cycle.memory.leftovers, cycle.ansi->Sicherungspfad,
                                             cycle.ansi->Ausgabepfad, cycle.ansi->deviceFileName);
    }
    const TAnsiSettings& ansi = *cycle.ansi;
    const handoff::FetchTarget target =
        handoff::MakeFetchTarget(ansi.Sicherungspfad, TransferStamp(plat::Now()));
    const AnsiString& backupPath = target.backupCopy;
    const AnsiString& devicePath = ansi.Source_Datei;

    // What a fetch that failed or broke off left behind goes, whichever way the
    // steps end.
    struct TPartFile {
        AnsiString path;
        ~TPartFile()
        {
            if (plat::FileExists(path)) plat::DeleteFile(path);
        }
    } part{target.part};
    const std::int32_t fetched =
        cycle.check.fetch ? library.Fetch(handle, devicePath.c_str(), part.path.c_str()) : 0;
    // A fetch counts only when the library reports success and the file arrived.
    const bool arrived = cycle.check.fetch && handoff::ArrivedWithBytes(target);
    if (fetched == 0 && arrived) TellFetchResult(ansi, device, fetched, cycle.memory, host);
    const handoff::FetchMark mark{ansi.Sicherungspfad, device, devicePath};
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
        if (!plat::MakeDurable(backupPath) ||
            !Deliver(settings, ansi, mark, backupPath, cycle, library, handle, host))
            plat::DeleteFile(backupPath);
    } else if (cycle.check.fetch && !arrived) {
        // Nothing came: the device holds no record file, so a mark of its last
        // delivery (the program ended before the mark went) is of no delivery now.
        // Kept, it could take a later delivery with the same bytes for that one.
        handoff::ClearFetchMark(mark);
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
                 TransferMemory& memory, ITransferHost& host)
{
    TCycleState cycle(memory);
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
            TransferSteps(settings, library, index + 1, handle, cycle, host);
        } catch (...) {
            failed = true;
        }
        if (failed) host.Message(kTransferFailed);
        library.Close(handle);
    }
}
