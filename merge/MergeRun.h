// The merge run: takes one record file from the output folder, merges its
// quantities into the master list, and passes the files on.
#pragma once

#include "handoff/Cleared.h"
#include "merge/MergeSettings.h"
#include "platform/core/classes.h"
#include "platform/core/types.h"

#include <set>
#include <vector>

// What a run came to. The window does not look at it; the command line makes its
// exit status of it.
enum class MergeRunResult {
    Ran,              // the run went its way (also when it found no record file)
    SettingsUnusable, // a setting it needs is unusable: nothing happened, nothing said
    SettingsCollide   // settings that make its files collide: nothing happened but the
                      // message (shown once while the same collision lasts)
};

// What the merge runs remember from one to the next. Owned by whoever runs them (the
// main window, the command line for its one run, the tests), so that two of them in
// one process never share it.
struct MergeMemory {
    // The collision last reported. A collision is a settings error the user mends in
    // the window: the run reports it once and then ends without a word until the
    // settings change, so that an unattended program neither stops nor blocks every
    // cycle (and the device transfer with it) behind a box.
    String lastCollision;
    // The claimed names the program did not make that were said (output folder and
    // name), each once.
    std::set<AnsiString> foreignSaid;
    handoff::ClearedLeftovers leftovers;
};

// One merge run. The two record lists belong to the caller (the main window); the
// run fills them and leaves them empty. With SettingsUnusable, unusableBecause (when
// given) receives which setting and why, named by its caption.
MergeRunResult RunMerge(const MergeSettings& settings, TStringList& Schluessel_Liste,
                        TStringList& Mengen_Liste, MergeMemory& memory, IMergeHost& host,
                        String* unusableBecause = nullptr);

// For the window's "OK", once the settings are saved: what keeps a run with these
// settings from merging, as the message to show once, every unusable setting named
// ("; " between them) but those in namedAlready (the device transfer's message names
// them); empty when nothing is left to name or when "Nur Gerät auslesen" is on (then
// no run merges, by the user's choice). A collision returned here counts as
// reported: the runs do not show it again while it lasts.
String MergeSettingsProblem(const MergeSettings& settings, MergeMemory& memory,
                            const std::vector<String>& namedAlready = {});
