#include "handoff/HandOver.h"

#include "handoff/Marks.h"
#include "handoff/Names.h"
#include "platform/core/files.h"

#include <set>
#include <string>
#include <tuple>

namespace handoff {
namespace {

const AnsiString kClaimEnd = ".uebergabe";
// The backup folder keeps every record file: its numbers go much further than the
// waiting copies' (still within what a claimed name can carry).
constexpr int kHighestBackupNumber = 999999999;
// The merge output's digest in the mark when the record file has no merge of its own.
const AnsiString kNoOutput = "-";

AnsiString MarkPath(const HandOverPaths& paths)
{
    return paths.outputFolder + "_uebergabe.marke";
}

// The record file's name in the backup folder: its unnumbered name without its tilde,
// at most 255 characters; the n-th of that name is numbered (a device delivers the
// same name every time).
AnsiString BackupBase(const HandOverPaths& paths, const AnsiString& recordName)
{
    int n = 1;
    return paths.backupFolder + Unnumbered(recordName, n).substr(1, 255);
}

// The first free place of `base` in the backup folder.
int FreeBackupNumber(const AnsiString& base)
{
    const int n = FreeNumber(base, 1, [](const AnsiString& path) { return plat::NameTaken(path); },
                             kHighestBackupNumber);
    // Every place taken: the move onto the last one fails and the run says so.
    return n == 0 ? kHighestBackupNumber : n;
}

AnsiString ClaimName(const AnsiString& recordName, int n)
{
    return recordName + "." + std::to_string(n) + kClaimEnd;
}

// The record file's name and its number in the backup folder from a claimed name;
// false for any other name.
bool ParseClaim(const AnsiString& claimName, AnsiString& recordName, int& n)
{
    if (claimName.size() <= kClaimEnd.size() ||
        claimName.compare(claimName.size() - kClaimEnd.size(), kClaimEnd.size(), kClaimEnd) != 0)
        return false;
    const AnsiString rest = claimName.substr(0, claimName.size() - kClaimEnd.size());
    const std::size_t dot = rest.rfind('.');
    if (dot == AnsiString::npos || dot < 2) return false;
    const AnsiString digits = rest.substr(dot + 1);
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != AnsiString::npos)
        return false;
    recordName = rest.substr(0, dot);
    n = std::stoi(digits);
    return recordName[0] == '~';
}

HandOverFailure Failed(const AnsiString& first, const AnsiString& second)
{
    return HandOverFailure{true, first, second};
}

// From the claimed record file on: the export file, then the backup folder.
HandOverFailure Finish(const HandOverPaths& paths, const AnsiString& recordName, int n,
                       bool publish)
{
    const AnsiString recordPath = paths.outputFolder + recordName;
    const AnsiString claimPath = paths.outputFolder + ClaimName(recordName, n);
    const AnsiString mergeOutput = MergeOutputPath(paths.outputFolder);
    if (publish && !plat::ReplaceFile(mergeOutput, paths.exportFile)) {
        // The export file did not take the records: the record file waits again, to
        // be merged by the next run. Should even that fail, it stays claimed (and the
        // mark with it) and the next run tries the export file again with this output.
        if (plat::MoveFile(claimPath, recordPath)) ClearMark(MarkPath(paths));
        return Failed(paths.exportFile, mergeOutput);
    }
    const AnsiString base = BackupBase(paths, recordName);
    AnsiString target = Numbered(base, n);
    if (plat::NameTaken(target)) {
        // A move across file systems broken off between its copy and the removal of
        // its source leaves the whole copy in the backup folder.
        if (plat::SameContent(claimPath, target)) {
            plat::DeleteFile(claimPath);
            ClearMark(MarkPath(paths));
            return {};
        }
        target = Numbered(base, FreeBackupNumber(base));
    }
    // The export file is on the disk already; a power cut that undoes this move leaves
    // the claimed file, whose hand-over the next run finishes.
    if (!plat::MoveFile(claimPath, target, plat::MoveSync::Lazy)) return Failed(target, recordPath);
    ClearMark(MarkPath(paths));
    return {};
}

} // namespace

AnsiString MergeOutputPath(const AnsiString& outputFolder)
{
    return outputFolder + "_temp.txt";
}

AnsiString RewindPath(const AnsiString& outputFolder)
{
    return outputFolder + "__temp.txt";
}

AnsiString UnknownKeysPath(const AnsiString& outputFolder)
{
    return outputFolder + "Nicht_angelegt.CSV";
}

bool NextRecordFile(const AnsiString& outputFolder, AnsiString& bareName)
{
    std::vector<AnsiString> names;
    if (!plat::FindMatches(outputFolder + "~*.txt", names)) return false;
    bool found = false;
    AnsiString bestPlain;
    int bestNumber = 0;
    for (const AnsiString& name : names) {
        int number = 1;
        const AnsiString plain = Unnumbered(name, number);
        if (!found || std::tie(plain, number) < std::tie(bestPlain, bestNumber)) {
            found = true;
            bestPlain = plain;
            bestNumber = number;
            bareName = name;
        }
    }
    return found;
}

bool MarkHandOver(const HandOverPaths& paths, const AnsiString& claimName, bool merged)
{
    AnsiString digest = kNoOutput;
    return (!merged || FileDigest(MergeOutputPath(paths.outputFolder), digest)) &&
           WriteMark(MarkPath(paths), {claimName, digest});
}

HandOverFailure HandOver(const HandOverPaths& paths, const AnsiString& recordName, bool merged)
{
    const AnsiString recordPath = paths.outputFolder + recordName;
    const AnsiString mergeOutput = MergeOutputPath(paths.outputFolder);
    const int n = FreeBackupNumber(BackupBase(paths, recordName));
    const AnsiString backupTarget = Numbered(BackupBase(paths, recordName), n);
    // Without a merge of its own, a merge output still standing is one a merge that
    // did not complete left: it must not reach the export file after a crash.
    const bool staleOutput =
        !merged && plat::NameTaken(mergeOutput) && !plat::DeleteFile(mergeOutput);
    const bool marked = !staleOutput && MarkHandOver(paths, ClaimName(recordName, n), merged);
    if (!marked || !plat::MoveFile(recordPath, paths.outputFolder + ClaimName(recordName, n))) {
        // The record file stays where it is, and so does the export file: the next
        // run merges it.
        if (marked) ClearMark(MarkPath(paths));
        return Failed(backupTarget, recordPath);
    }
    return Finish(paths, recordName, n, merged);
}

BrokenHandOver FinishBrokenHandOver(const HandOverPaths& paths)
{
    BrokenHandOver broken;
    std::vector<AnsiString> mark;
    const bool marked = ReadMark(MarkPath(paths), mark) && mark.size() == 2;
    std::vector<AnsiString> names;
    plat::FindMatches(paths.outputFolder + "~*" + kClaimEnd, names);
    for (const AnsiString& name : names) {
        AnsiString recordName;
        int n = 0;
        if (!ParseClaim(name, recordName, n)) continue;
        if (!marked || mark[0] != name) {
            broken.foreign.push_back(name);
            continue;
        }
        // The merge output is consumed by the export file's replacement: while it
        // stands with the digest of the mark, the export file has not taken it yet.
        AnsiString digest;
        const bool publish = mark[1] != kNoOutput &&
                             FileDigest(MergeOutputPath(paths.outputFolder), digest) &&
                             digest == mark[1];
        broken.failure = Finish(paths, recordName, n, publish);
        broken.finished = true;
        return broken;
    }
    // A mark without its claim: the crash came before the claim (the record file
    // waits under its name) or after the move (it is in the backup folder).
    // (Also the scratch file of a mark that never took its name.)
    ClearMark(MarkPath(paths));
    return broken;
}

void DeleteHandOverLeftovers(ClearedLeftovers& cleared, const HandOverPaths& paths)
{
    std::set<AnsiString>& done = cleared.patterns;
    for (const AnsiString& pattern : {paths.backupFolder + "*.txt", paths.exportFile})
        if (!pattern.empty() && done.insert(pattern).second) plat::DeleteCopyLeftovers(pattern);
}

} // namespace handoff
