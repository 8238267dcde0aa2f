// The hand-over of a merged record file: the export file takes the merge output,
// and the record file leaves the output folder for the backup folder, so that it
// is merged exactly once even when the program ends at any moment in between.
#pragma once

#include "merge/MergeSettings.h"
#include "platform/core/types.h"

namespace merge {

// The files of one hand-over.
struct HandOverPaths {
    AnsiString outputFolder; // the output folder's text (a prefix)
    AnsiString backupFolder; // the backup folder's text (a prefix)
    AnsiString mergeOutput;  // "_temp.txt" in the output folder
    AnsiString exportFile;
};

HandOverPaths MakeHandOverPaths(const AnsiPaths& paths, const AnsiString& mergeOutput);

// Hands the record file `recordName` (a bare name in the output folder) on. With
// merged, the finished merge output replaces the export file first; when that
// fails the record file stays where it is, to be merged by the next run. The record
// file is first renamed within the output folder to its claimed name, which the
// record search does not take and which names its place in the backup folder; a run
// that finds a claimed name finishes what a crash broke off (FinishBrokenHandOver).
// Failures are reported through the host as the run reports them.
void HandOver(const HandOverPaths& paths, const AnsiString& recordName, bool merged,
              IMergeHost& host);

// Finishes a hand-over that a crash broke off: a claimed record file in the output
// folder. Its merge output, when "_temp.txt" is still there, replaces the export
// file; then the record file goes to its place in the backup folder, unless a move
// across file systems already put it there whole. True when it found one (that is
// the run's work then).
bool FinishBrokenHandOver(const HandOverPaths& paths, IMergeHost& host);

// Deletes what moves across file systems left when the program ended in the middle
// of one: the scratch copies beside record files in the backup folder and beside
// the export file. Once per folder and program run: only a crash leaves them.
void DeleteHandOverLeftovers(const HandOverPaths& paths);

} // namespace merge
