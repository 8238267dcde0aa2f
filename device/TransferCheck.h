// Whether the settings of the device transfer let it work: the one check behind the
// report of "OK" and the cycle's, so that the two never disagree. The transfer
// examines no result of the vendor library, so a setting that keeps it from working
// would otherwise leave the records on the device without a word, for ever.
#pragma once

#include "device/Transfer.h"
#include "platform/core/types.h"

#include <vector>

namespace transfer {

struct TransferCheck {
    // Every setting that keeps the transfer from working, named by its caption, and
    // why: "Ausgabe-Pfad C:\Daten\ ist kein Ordner".
    std::vector<String> problems;
    bool fetch = true;  // the record files can be fetched (device path and both folders)
    bool lockup = true; // the Lockup file can be sent, or its transfer is off
};

// The device path (given, spelled in the ANSI code page, naming a file), the output
// and the backup folder (given, spelled, existing folders); with the Lockup transfer
// on, its two paths (given and spelled). A Lockup file that is not there yet is no
// problem: it is sent once it is.
TransferCheck CheckTransferSettings(const TransferSettings& settings);

// "Mit diesen Einstellungen werden die Geräte nicht ausgelesen: " + the problems, "; "
// between them, + "."; empty when there are none.
String TransferSettingsMessage(const TransferCheck& check);

// For the window's "OK", once the settings are saved: the check, whose message counts
// as said, so that the cycles do not show it again while it lasts.
TransferCheck ReportedTransferCheck(const TransferSettings& settings, TransferMemory& memory);

// For a cycle with a device to read: the check, its message shown through host once
// while it lasts (an unattended program does not stop at a box every ten seconds).
TransferCheck CycleTransferCheck(const TransferSettings& settings, TransferMemory& memory,
                                 ITransferHost& host);

} // namespace transfer
