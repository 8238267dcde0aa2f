// One record file through the merge: its records loaded into the two record lists
// and merged into the master list.
#pragma once

#include "merge/MasterMerge.h"
#include "merge/MergeSettings.h"
#include "platform/core/classes.h"
#include "platform/core/types.h"

namespace merge {

enum class RecordMergeResult {
    Merged,         // the merge output is finished
    NothingToMerge, // the file has no record (or cannot be opened): no merge ran
    Stopped,        // a message was shown and the main window closed; the file stays
    Waiting         // another program is still writing the file, or holds it open: it
                    // stays, nothing said
};

// Loads the record file at recordPath into the lists, has the master list merged,
// and leaves the lists empty. A file that cannot be read, or whose records do not
// fit into the memory left, stops the run with the read message for that file.
RecordMergeResult MergeRecordFile(const AnsiString& recordPath, char separator,
                                  const MergePaths& paths, const MergeMode& mode,
                                  TStringList& Schluessel_Liste, TStringList& Mengen_Liste,
                                  IMergeHost& host);

} // namespace merge
