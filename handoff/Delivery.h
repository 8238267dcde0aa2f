// A delivery's road from the device into the output folder: the fetch target, the
// backup copy's name, the working copy's name, the mark left while the device is
// asked to remove its record file, and what a crash left on that road.
//
//   fetch      --> <backup folder>~<stamp>[_<n>].txt.part
//   whole      --> <backup folder>~<stamp>[_<n>].txt          (the backup copy)
//   mark       --> <backup folder>_abholung_<device>.marke     (device, path, copy, digest)
//   copy       --> <output folder><record name>[_<n>]          (the working copy)
//   removal on the device, then the mark goes.
#pragma once

#include "handoff/Cleared.h"
#include "platform/core/types.h"

#include <set>

namespace handoff {

// Where the library fetches a record file to: the part file, which becomes the backup
// copy once the fetch has returned, so that a fetch broken off (or a crash) never
// leaves half a record file under a name that looks like a whole one.
struct FetchTarget {
    AnsiString part;
    AnsiString backupCopy;
};

// The fetch target for a fetch at `stamp` into the backup folder `backupFolder` (a
// prefix): "~<stamp>.txt", numbered while that name or its part file is taken.
FetchTarget MakeFetchTarget(const AnsiString& backupFolder, const AnsiString& stamp);

// Whether the fetch brought a file with bytes in it.
bool ArrivedWithBytes(const FetchTarget& target);

// The working copies made in the current cycle.
using CycleCopies = std::set<AnsiString>;

// The working copy's path for the record file `fileName` in the output folder
// `folder` (a prefix).
// With the merge on, a working copy that waits is never replaced: the new copy takes
// the record file's own name when no copy of that name waits (or is claimed),
// otherwise the number after the highest one that does, so that the numbers give
// the order of delivery. Names numbered past the range are passed over.
// In device-only mode each device's copy of this cycle replaces what stood under its
// name before: the first device's takes the record file's own name, the next ones
// the numbers 2, 3, ..., so numbers only keep the devices of one cycle apart.
AnsiString WorkingCopyPath(const AnsiString& folder, const AnsiString& fileName, bool deviceOnly,
                           CycleCopies& thisCycle);

// The fetch mark of one device: written before the device is asked to remove its
// record file, deleted once the removal has returned.
struct FetchMark {
    AnsiString backupFolder; // where the mark lies (a prefix)
    int device = 0;          // the device's number in the library's count (from 1)
    AnsiString devicePath;   // the record file's path on the device
};

// Whether the fetched file (the backup copy `fetched`) is the delivery of the
// device's mark fetched again: the mark stands for this device path, the bytes are
// the ones it names, and its working copy waits with them. That happens only when
// the program ended after the working copy was made and before the device's removal
// returned. Every other file is a new delivery, whatever its bytes.
bool FetchedAgain(const FetchMark& mark, const AnsiString& fetched);

// Leaves the mark for the delivery `fetched` whose working copy will be
// `workingCopy`; false when it could not be written (the device then keeps its
// record file).
bool MarkFetch(const FetchMark& mark, const AnsiString& workingCopy, const AnsiString& fetched);

// Deletes the mark once the removal has returned (or when no removal follows).
void ClearFetchMark(const FetchMark& mark);

// Deletes what the program left when it ended in the middle of a transfer: a fetch's
// part file in the backup folder, a copy's scratch file beside a working copy of
// `fileName`. Only names the transfer itself makes; once per folder and program run
// (the run's `cleared`), since only a crash leaves them.
void DeleteTransferLeftovers(ClearedLeftovers& cleared, const AnsiString& backupFolder,
                             const AnsiString& outputFolder, const AnsiString& fileName);

} // namespace handoff
