/*
 * Names the working copy in the output folder and finds earlier copies that wait there. CopyNumber
 * gives a name's number among the copies of a file name, and Copies lists the folder's names that
 * have one. WorkingCopyPath uses these to pick the next number, or in device-only mode the first
 * free name, and records its pick in thisCycle. WaitsAlready compares the bytes of earlier cycles'
 * copies with a fetched file, passing over the picks in thisCycle.
 */
#include "device/WorkingCopy.h"

#include "platform/core/files.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <vector>

namespace transfer {
namespace {

AnsiString Numbered(const AnsiString& path, int n)
{
    return n == 1 ? path : plat::NumberedName(path, n);
}

bool StartsWith(const AnsiString& text, const AnsiString& head)
{
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// A name that is `head` or begins with `head` and a dot.
bool IsOrBegins(const AnsiString& name, const AnsiString& head)
{
    // With head "REC.TXT", "REC.TXT.x" matches, "REC.TXTX" does not.
    return StartsWith(name, head) && (name.size() == head.size() || name[head.size()] == '.');
}

// The bare names in the folder of `path` that are copies of its file name, with
// their numbers.
std::vector<std::pair<AnsiString, int>> Copies(const AnsiString& path)
{
    const AnsiString plain = plat::ExtractFileName(path);
    std::vector<AnsiString> names;
    std::vector<std::pair<AnsiString, int>> copies;
    // No file name, or a folder that cannot be listed, gives no copies, so WorkingCopyPath starts
    // at the plain name.
    if (plain.empty() || !plat::FindMatches(plat::ExtractFilePath(path) + "*", names))
        return copies;
    for (const AnsiString& name : names)
        if (const int n = CopyNumber(name, plain); n > 0) copies.emplace_back(name, n);
    return copies;
}

} // namespace

int CopyNumber(const AnsiString& name, const AnsiString& plainName)
{
    if (plainName.empty()) return 0;
    if (IsOrBegins(name, plainName)) return 1;
    // NumberedName(plainName, n): "_<n>" before the extension.
    const AnsiString second = plat::NumberedName(plainName, 2);
    const std::size_t at = second.rfind("_2");
    // Stem and extension come from NumberedName itself: should it give "REC_2.TXT" for "REC.TXT",
    // the stem is "REC_" and the extension ".TXT".
    const AnsiString stem = second.substr(0, at + 1), extension = second.substr(at + 2);
    if (!StartsWith(name, stem)) return 0;
    std::size_t end = stem.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    const AnsiString digits = name.substr(stem.size(), end - stem.size());
    // A leading zero ("REC_02.TXT") is no copy number, and more than nine digits are refused, so
    // stoi always fits an int.
    if (digits.empty() || digits[0] == '0' || digits.size() > 9) return 0;
    const int n = std::stoi(digits);
    // Below 2 is no numbered copy, since 1 is the plain name.
    return n >= 2 && IsOrBegins(name.substr(end), extension) ? n : 0;
}

AnsiString WorkingCopyPath(const AnsiString& folder, const AnsiString& fileName, bool deviceOnly,
                           CycleCopies& thisCycle)
{
    const AnsiString own = folder + fileName;
    AnsiString path = own;
    if (fileName.empty()) {
        // No name: the copy onto the folder's own text fails.
    } else if (deviceOnly) {
        // The plain name is reused even when taken, unless this cycle took it; a numbered name
        // must also be free.
        for (int n = 2; thisCycle.count(path) != 0 || (path != own && plat::NameTaken(path)); ++n)
            path = plat::NumberedName(own, n);
    } else {
        int highest = 0;
        for (const auto& copy : Copies(own))
            highest = std::max(highest, copy.second);
        // Copies 1 and 3 waiting give 4, not the free 2; none waiting give 1, the plain name.
        int n = highest + 1;
        // Anything else under the name (a folder) is passed over as well.
        while (plat::NameTaken(Numbered(own, n)))
            ++n;
        path = Numbered(own, n);
    }
    thisCycle.insert(path);
    return path;
}

bool WaitsAlready(const AnsiString& folder, const AnsiString& fileName, const AnsiString& fetched,
                  const CycleCopies& thisCycle)
{
    const AnsiString own = folder + fileName;
    const AnsiString inFolder = plat::ExtractFilePath(own);
    for (const auto& copy : Copies(own)) {
        const AnsiString path = inFolder + copy.first;
        // Skips names that only begin with a copy's name and a dot.
        if (copy.first != plat::ExtractFileName(Numbered(own, copy.second))) continue;
        if (thisCycle.count(path) == 0 && plat::SameContent(path, fetched)) return true;
    }
    return false;
}

} // namespace transfer
