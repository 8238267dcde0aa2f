// The master list merge: brings the record quantities into the master list.
#pragma once

#include "merge/MergePaths.h"
#include "merge/MergeSettings.h"
#include "platform/core/classes.h"
#include "platform/core/types.h"

namespace merge {

enum class MergeOutcome {
    Completed,      // the merge output at the merge output path is finished and closed
    NothingToMerge, // the key list is empty: no file was opened, created or written
    Failed          // a failure message was shown and the main window closed
};

} // namespace merge

// Merges Schluessel_Liste / Mengen_Liste into the master CSV (paths.master), writing
// the merge output at paths.output and the side file beside it, as mode says. The
// master CSV is never written.
merge::MergeOutcome Stammliste_Abgleichen(char separator, const merge::MergePaths& paths,
                                          const merge::MergeMode& mode,
                                          const TStringList& Schluessel_Liste,
                                          const TStringList& Mengen_Liste, IMergeHost& host);
