#include "handoff/Delivery.h"

#include "handoff/Marks.h"
#include "handoff/Names.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <string>
#include <vector>

namespace handoff {
namespace {

const AnsiString kPartEnd = ".part";

// The highest number among the copies of the file name of `own` in its folder,
// claimed ones included; 0 when none waits.
int HighestCopy(const AnsiString& own)
{
    const AnsiString plain = plat::ExtractFileName(own);
    std::vector<AnsiString> names;
    if (plain.empty() || !plat::FindMatches(plat::ExtractFilePath(own) + "*", names)) return 0;
    int highest = 0;
    for (const AnsiString& name : names)
        highest = std::max(highest, CopyNumber(name, plain));
    return highest;
}

AnsiString MarkPath(const FetchMark& mark)
{
    return mark.backupFolder + "_abholung_" + std::to_string(mark.device) + ".marke";
}

} // namespace

FetchTarget MakeFetchTarget(const AnsiString& backupFolder, const AnsiString& stamp)
{
    const AnsiString first = backupFolder + "~" + stamp + ".txt";
    const int n = FreeNumber(first, 1, [](const AnsiString& path) {
        return plat::NameTaken(path) || plat::NameTaken(path + kPartEnd);
    });
    // Past the range (every name of this second taken): the fetch fails on the
    // taken name and the device keeps its record file.
    const AnsiString backupCopy = n == 0 ? first : Numbered(first, n);
    return FetchTarget{backupCopy + kPartEnd, backupCopy};
}

bool ArrivedWithBytes(const FetchTarget& target)
{
    plat::TFile file;
    return file.Open(target.part, plat::TFile::Mode::Read) && file.Size() > 0;
}

AnsiString WorkingCopyPath(const AnsiString& folder, const AnsiString& fileName, bool deviceOnly,
                           CycleCopies& thisCycle)
{
    const AnsiString own = folder + fileName;
    AnsiString path = own;
    if (fileName.empty()) {
        // No name: the copy onto the folder's own text fails.
    } else if (deviceOnly) {
        const int n = FreeNumber(own, 1, [&](const AnsiString& p) { return thisCycle.count(p) != 0; });
        path = Numbered(own, n == 0 ? 1 : n);
    } else {
        // Anything else under a name (a folder, a name of another program) is passed
        // over as well. When the range ends above a copy (one numbered at its very
        // end), the first free number serves: numbering never stops.
        const auto taken = [](const AnsiString& p) { return plat::NameTaken(p); };
        int n = FreeNumber(own, HighestCopy(own) + 1, taken);
        if (n == 0) n = FreeNumber(own, 1, taken);
        path = Numbered(own, n == 0 ? 1 : n);
    }
    thisCycle.insert(path);
    return path;
}

bool FetchedAgain(const FetchMark& mark, const AnsiString& fetched)
{
    std::vector<AnsiString> fields;
    if (!ReadMark(MarkPath(mark), fields) || fields.size() != 4) return false;
    if (fields[0] != std::to_string(mark.device) || fields[1] != mark.devicePath) return false;
    AnsiString digest;
    return FileDigest(fetched, digest) && digest == fields[3] &&
           plat::SameContent(fields[2], fetched);
}

bool MarkFetch(const FetchMark& mark, const AnsiString& workingCopy, const AnsiString& fetched)
{
    AnsiString digest;
    return FileDigest(fetched, digest) &&
           WriteMark(MarkPath(mark),
                     {std::to_string(mark.device), mark.devicePath, workingCopy, digest});
}

void ClearFetchMark(const FetchMark& mark)
{
    ClearMark(MarkPath(mark));
}

void DeleteTransferLeftovers(ClearedLeftovers& cleared, const AnsiString& backupFolder,
                             const AnsiString& outputFolder,
                             const AnsiString& fileName)
{
    std::set<AnsiString>& done = cleared.patterns;
    if (done.insert("B" + backupFolder).second) {
        std::vector<AnsiString> names;
        plat::FindMatches(backupFolder + "~*.txt" + kPartEnd, names);
        const AnsiString inFolder = plat::ExtractFilePath(backupFolder + "~");
        for (const AnsiString& name : names)
            plat::DeleteFile(inFolder + name);
        // A mark's scratch file that never took the mark's name.
        names.clear();
        plat::FindMatches(backupFolder + "_abholung_*.marke.neu", names);
        for (const AnsiString& name : names)
            plat::DeleteFile(inFolder + name);
    }
    if (fileName.empty()) return;
    // The working copy and its numbered names: "~Inventur.txt", "~Inventur_2.txt", ...
    const AnsiString numbered = Numbered(fileName, 2);
    const std::size_t at = numbered.rfind("_2");
    const AnsiString pattern = outputFolder + numbered.substr(0, at) + "*" + numbered.substr(at + 2);
    if (done.insert("A" + pattern).second) plat::DeleteCopyLeftovers(pattern);
}

} // namespace handoff
