// The working copy in the output folder: its name, and whether a fetched record
// file waits there already.
#pragma once

#include "platform/core/types.h"

#include <set>

namespace transfer {

// The working copies made in the current cycle.
using CycleCopies = std::set<AnsiString>;

// The working copy's path for the record file `fileName` in the output folder
// `folder` (a prefix).
// With the merge on, a working copy that waits is never replaced: the new copy
// takes the record file's own name when no copy of that name waits (or is on its
// way to the backup folder), otherwise the number after the highest one that does
// (NumberedName), so that the numbers give the order of delivery.
// In device-only mode the first copy of a cycle takes the record file's own name and
// replaces one of an earlier cycle; further devices of the same cycle get the next
// free numbered name.
AnsiString WorkingCopyPath(const AnsiString& folder, const AnsiString& fileName, bool deviceOnly,
                           CycleCopies& thisCycle);

// Whether a copy of an earlier cycle that still waits holds exactly the bytes of the
// fetched file: the device still held a record file whose working copy was made,
// because the program ended before the device was emptied.
bool WaitsAlready(const AnsiString& folder, const AnsiString& fileName, const AnsiString& fetched,
                  const CycleCopies& thisCycle);

// The number a name has among the copies of `plainName`: 1 for the name itself,
// n for NumberedName(plainName, n), the same for a name that begins with one of those
// and a dot (a copy on its way to the backup folder), 0 for any other name.
int CopyNumber(const AnsiString& name, const AnsiString& plainName);

} // namespace transfer
