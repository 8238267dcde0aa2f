// A delivery's road from the output folder into the backup folder: which waiting
// copy the merge takes next, the merge's own files beside it, and the hand-over
// after the merge, each step one rename or one replacement:
//   mark          --> <output folder>_uebergabe.marke  (claimed name, merge output's digest)
//   ~Inventur_2.txt  --claim-->  ~Inventur_2.txt.<n>.uebergabe   (output folder)
//   _temp.txt        --replace-> export file
//   claimed name     --move-->   Inventur[_<n>].txt              (backup folder)
//   the mark goes.
// A claimed name is never taken by the record search, so a crash after the claim
// never merges the record file a second time. Only a claim that the mark names is
// the program's own, and only the merge output with the mark's digest reaches the
// export file.
#pragma once

#include "handoff/Cleared.h"
#include "platform/core/types.h"

#include <vector>

namespace handoff {

// The merge's working files in the output folder (a prefix).
AnsiString MergeOutputPath(const AnsiString& outputFolder);  // "_temp.txt"
AnsiString RewindPath(const AnsiString& outputFolder);       // "__temp.txt"
AnsiString UnknownKeysPath(const AnsiString& outputFolder);  // "Nicht_angelegt.CSV"

// The bare name of the record file ("~*.txt") to merge next: the one delivered first.
// The transfer never replaces a waiting copy: a record file delivered while one of
// its name waits gets the next number (~Inventur.txt, ~Inventur_2.txt, ...,
// ~Inventur_10.txt), so the copies of one name are taken in the order of their
// numbers, which is the order of delivery; copies of different names by name. A
// name numbered past the range is a name of its own. False when none waits.
bool NextRecordFile(const AnsiString& outputFolder, AnsiString& bareName);

// The files of one hand-over.
struct HandOverPaths {
    AnsiString outputFolder; // a prefix
    AnsiString backupFolder; // a prefix
    AnsiString exportFile;
};

// A step that failed: the rename of `first` into `second` (the run's fatal message
// names them so), or nothing.
struct HandOverFailure {
    bool failed = false;
    AnsiString first, second;
};

// The first step of a hand-over: the mark that names the claimed name `claimName`
// and, with merged, the digest of the merge output that stands now. Exposed so that
// tests can leave what a crash after it leaves.
bool MarkHandOver(const HandOverPaths& paths, const AnsiString& claimName, bool merged);

// Hands the record file `recordName` (a bare name in the output folder) on. With
// merged, the finished merge output replaces the export file first; when that fails
// the record file takes its own name again, to be merged by the next run. Without,
// a merge output that stands is one a merge that did not complete left: it goes
// first.
HandOverFailure HandOver(const HandOverPaths& paths, const AnsiString& recordName, bool merged);

// What the run finds of a hand-over a crash broke off.
struct BrokenHandOver {
    bool finished = false;           // it finished one (that is the run's work then)
    HandOverFailure failure;         // a step of that failed
    std::vector<AnsiString> foreign; // claimed names the program did not make: left alone
};

// Finishes a hand-over that a crash broke off: the claimed record file the mark
// names. Its merge output, when it still stands with the mark's digest, replaces the
// export file; then the record file goes to its place in the backup folder, unless a
// move across file systems already put it there whole. A mark without its claim (the
// crash came before the claim or after the move) goes.
BrokenHandOver FinishBrokenHandOver(const HandOverPaths& paths);

// Deletes what moves across file systems left when the program ended in the middle
// of one: the scratch copies beside record files in the backup folder and beside the
// export file. Once per folder and program run (the run's `cleared`): only a crash
// leaves them.
void DeleteHandOverLeftovers(ClearedLeftovers& cleared, const HandOverPaths& paths);

} // namespace handoff
