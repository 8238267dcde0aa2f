// The hand-over of a merged record file (see HandOver.h). The record file's road
// after its merge, each step one rename or one replacement:
//   ~Inventur.txt  --claim-->  ~Inventur.txt.<n>.uebergabe  (output folder)
//   _temp.txt      --replace-> export file
//   claimed name   --move-->   Inventur[_<n>].txt            (backup folder)
// A claimed name is never taken by the record search, so a crash after the claim
// never merges the record file a second time; the merge output still standing says
// whether the export file has taken it yet.
#include "merge/HandOver.h"

#include "merge/Messages.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <set>
#include <string>
#include <vector>

namespace merge {
namespace {

const AnsiString kClaimEnd = ".uebergabe";

// The record file's name in the backup folder: without its tilde, at most 255
// characters; the n-th of that name is numbered (a device delivers the same name
// every time).
AnsiString BackupBase(const HandOverPaths& paths, const AnsiString& recordName)
{
    return paths.backupFolder + recordName.substr(1, 255);
}

AnsiString Numbered(const AnsiString& base, int n)
{
    return n == 1 ? base : plat::NumberedName(base, n);
}

int FreeNumber(const AnsiString& base)
{
    int n = 1;
    while (plat::NameTaken(Numbered(base, n)))
        ++n;
    return n;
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
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    recordName = rest.substr(0, dot);
    n = std::stoi(digits);
    return recordName[0] == '~';
}

void Fatal(IMergeHost& host, const String& message)
{
    host.Message(message);
    host.CloseMainWindow();
}

// From the claimed record file on: the export file, then the backup folder.
void Finish(const HandOverPaths& paths, const AnsiString& recordName, int n, bool merged,
            IMergeHost& host)
{
    const AnsiString recordPath = paths.outputFolder + recordName;
    const AnsiString claimPath = paths.outputFolder + ClaimName(recordName, n);
    if (merged && !plat::ReplaceFile(paths.mergeOutput, paths.exportFile)) {
        // The export file did not take the records: the record file waits again, to
        // be merged by the next run. Should even that fail, it stays claimed and the
        // next run tries the export file again with this merge output.
        plat::MoveFile(claimPath, recordPath);
        Fatal(host, RenameFailed(paths.exportFile, paths.mergeOutput));
        return;
    }
    const AnsiString base = BackupBase(paths, recordName);
    AnsiString target = Numbered(base, n);
    if (plat::NameTaken(target)) {
        // A move across file systems broken off between its copy and the removal
        // of its source leaves the whole copy in the backup folder.
        if (plat::SameContent(claimPath, target)) {
            plat::DeleteFile(claimPath);
            return;
        }
        target = Numbered(base, FreeNumber(base));
    }
    // The export file is on the disk already; a power cut that undoes this move leaves
    // the claimed file, whose hand-over the next run finishes.
    if (!plat::MoveFile(claimPath, target, plat::MoveSync::Lazy))
        Fatal(host, RenameFailed(target, recordPath));
}

} // namespace

HandOverPaths MakeHandOverPaths(const AnsiPaths& settings, const AnsiString& mergeOutput)
{
    HandOverPaths paths;
    paths.outputFolder = settings.Ausgabepfad;
    paths.backupFolder = settings.Sicherungspfad;
    paths.mergeOutput = mergeOutput;
    paths.exportFile = settings.Export_Datei;
    return paths;
}

void HandOver(const HandOverPaths& paths, const AnsiString& recordName, bool merged,
              IMergeHost& host)
{
    const AnsiString recordPath = paths.outputFolder + recordName;
    const int n = FreeNumber(BackupBase(paths, recordName));
    const AnsiString backupTarget = Numbered(BackupBase(paths, recordName), n);
    // Without a merge of its own, a merge output still standing is one a merge that
    // did not complete left: it must not reach the export file after a crash.
    const bool staleOutput =
        !merged && plat::NameTaken(paths.mergeOutput) && !plat::DeleteFile(paths.mergeOutput);
    if (staleOutput || !plat::MoveFile(recordPath, paths.outputFolder + ClaimName(recordName, n))) {
        // The record file stays where it is, and so does the export file: the next
        // run merges it.
        Fatal(host, RenameFailed(backupTarget, recordPath));
        return;
    }
    Finish(paths, recordName, n, merged, host);
}

void DeleteHandOverLeftovers(const HandOverPaths& paths)
{
    static std::set<AnsiString> done;
    for (const AnsiString& pattern : {paths.backupFolder + "*.txt", paths.exportFile})
        if (!pattern.empty() && done.insert(pattern).second) plat::DeleteCopyLeftovers(pattern);
}

bool FinishBrokenHandOver(const HandOverPaths& paths, IMergeHost& host)
{
    std::vector<AnsiString> names;
    if (!plat::FindMatches(paths.outputFolder + "~*" + kClaimEnd, names)) return false;
    for (const AnsiString& name : names) {
        AnsiString recordName;
        int n = 0;
        if (!ParseClaim(name, recordName, n)) continue;
        // The merge output is consumed by the export file's replacement: while it
        // stands, the export file has not taken this record file yet.
        Finish(paths, recordName, n, plat::FileExists(paths.mergeOutput), host);
        return true;
    }
    return false;
}

} // namespace merge
