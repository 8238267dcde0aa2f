// Whether the settings of a merge run are usable: the one check behind the run's
// preconditions and the command line's report, so the two never disagree.
#pragma once

#include "merge/MergeSettings.h"
#include "platform/core/types.h"

#include <vector>

namespace merge {

enum class SettingsVerdict {
    Usable,
    Unusable, // a setting the run cannot use: the run ends without a word
    Colliding // settings that make the run's files collide: the run shows `problem`
};

struct SettingsCheck {
    SettingsVerdict verdict = SettingsVerdict::Usable;
    // Unusable: which setting and why, named by its caption (for the command line);
    // Colliding: the message the run shows.
    String problem;
    // Unusable: every setting the run cannot use, each as `problem` names the first,
    // so that the window names them all at once.
    std::vector<String> problems;
};

// In the order of the run's preconditions: device-only mode, the separator (one
// character, with a byte in the ANSI code page), the
// master list (an existing file), the output folder and the backup folder (existing
// folders), each path given and spelled in the ANSI code page, the master list no
// device; then the export file's spelling, and that it is no device (every one of
// these that fails is listed); then, with all usable, the collisions: an export
// file that is the master list under another name (a link; under its own name it is
// the running stock, which is usable), an export file or a master list the record search
// would take as a record file, a backup folder whose backup copies the record search
// would take.
// `paths` are the settings' paths as ToAnsiPaths gives them.
SettingsCheck CheckSettings(const MergeSettings& settings, const AnsiPaths& paths);

// The separator as the byte the master list and the record file hold: the
// character's byte in the ANSI code page ("€" is 0x80 in Windows-1252). False when
// the code page has no single byte for it: such a separator is unusable.
bool SeparatorByte(const String& Trennzeichen, char& byte);

} // namespace merge
