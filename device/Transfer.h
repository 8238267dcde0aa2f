// The device transfer: once per cycle, every device of the vendor library.
#pragma once

#include "device/Gelmar.h"
#include "handoff/Cleared.h"
#include "platform/core/clock.h"
#include "platform/core/types.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// The setting values that the transfer reads, as the controls held them.
struct TransferSettings {
    String Source_Datei;
    String Sicherungspfad;
    String Ausgabepfad;
    bool Lockup = false;
    String Lockup_Datei;
    String Lockup_Geraet;
    // Device-only mode: the working copy is replaced by the next delivery; with the
    // merge on, a working copy that waits is never replaced.
    bool Nur_Geraet = false;
    // The master list and the export file, which a working copy never replaces.
    String CSV_Datei;
    String Export_Datei;
};

class ITransferHost {
public:
    virtual ~ITransferHost() = default;
    // Shows a message box and returns once it has been acknowledged.
    virtual void Message(const String& text) = 0;
};

// The description buffer of the transfer, owned by the main window; meaningful only
// during one device's turn.
struct TransferBuffers {
    std::int32_t Info_Groesse = 0;
    std::vector<char> Info_Puffer;
};

// What the transfer cycles remember from one to the next: what they said once, so
// that an unattended program does not stop at a box every cycle, and the leftovers
// cleared. Owned by whoever runs the cycles (the main window, the tests), so that
// two of them in one process never share it.
struct TransferMemory {
    // The settings collision last reported (a working copy that would replace the
    // master list or the export file): said once while it lasts, as the merge run
    // says its own.
    String lastCollision;
    // The settings check's message said last; empty while the settings were usable.
    String lastCheckSaid;
    // The devices and device paths whose library reported a fetch as failed while
    // the file arrived: said once per device and path.
    std::set<std::pair<std::int32_t, AnsiString>> toldFetchResult;
    handoff::ClearedLeftovers leftovers;
};

// One transfer cycle over every device that the library reports.
void RunTransfer(const TransferSettings& settings, IGelmar& library, TransferBuffers& buffers,
                 TransferMemory& memory, ITransferHost& host);

// The time stamp of a backup name, from the date and time fields in the layout the
// German regional settings give: yyyymmddmmhhnnss (the month stands twice); at
// exactly midnight the date part alone, yyyymmddmm.
AnsiString TransferStamp(const TDateTimeParts& now);

// The file-name part of a device path: everything after the last "\", the whole text
// without one, empty when the text ends with "\". "/" does not separate.
String DeviceFileName(const String& devicePath);
