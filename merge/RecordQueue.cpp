/*
 * Picks, among the output folder's "~*.txt" matches, the one whose pair of plain name and number
 * from plat::UnnumberedName is smallest, comparing the plain name first.
 */
#include "merge/RecordQueue.h"

#include "platform/core/files.h"

#include <tuple>
#include <vector>

namespace merge {

bool NextRecordFile(const AnsiString& outputFolder, AnsiString& bareName)
{
    std::vector<AnsiString> names;
    if (!plat::FindMatches(outputFolder + "~*.txt", names)) return false;
    bool found = false;
    AnsiString bestPlain;
    int bestNumber = 0;
    for (const AnsiString& name : names) {
        int number = 1;
        const AnsiString plain = plat::UnnumberedName(name, number);
        // The number compares as an int, so _2 comes before _10; with equal pairs the strict <
        // keeps the earlier match.
        if (!found || std::tie(plain, number) < std::tie(bestPlain, bestNumber)) {
            found = true;
            bestPlain = plain;
            bestNumber = number;
            bareName = name;
        }
    }
    return found;
}

} // namespace merge
