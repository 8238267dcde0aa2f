// The numbering of the hand-off's names: what Numbered puts in, Unnumbered and
// CopyNumber take back out, and which names lie past the range.
#include "handoff/Names.h"

#include <gtest/gtest.h>

namespace {

// The number goes in before the last dot of the part after the last "/" or "\", so a dot in a
// folder name such as "a.b" is never taken for the extension, and "a.tar.gz" is numbered at ".gz".
// A name whose only dot leads it, as ".txt", has no extension here and takes the number at its
// end.
TEST(Names, NumberedBeforeTheExtensionOfTheFileNamePart)
{
    const std::pair<const char*, const char*> rows[] = {
        {"bak/Inventur.txt", "bak/Inventur_2.txt"},
        {"bak/Inventur", "bak/Inventur_2"},
        {"a.b/Inventur", "a.b/Inventur_2"},
        {"bak/.txt", "bak/.txt_2"},
        {"a.tar.gz", "a.tar_2.gz"},
        {"C:\\Sich\\a.txt", "C:\\Sich\\a_2.txt"},
    };
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(handoff::Numbered(path, 2), expected) << path;
    // Number 1 stands for the unnumbered name itself, so nothing is added.
    EXPECT_EQ(handoff::Numbered("bak/Inventur.txt", 1), "bak/Inventur.txt");
}

// Unnumbered takes back what Numbered put in within the range, and nothing else.
TEST(Names, UnnumberedTakesBackOnlyNumbersOfTheRange)
{
    // One name, what Unnumbered gives back for it, and the number it reports, which is 1 when it
    // takes nothing off.
    struct Row {
        const char* path;
        const char* plain;
        int n;
    };
    // Only "_" with 2 to 99999, written without a leading zero and standing right before the
    // extension (or at the end), is taken off. "_1", "_0", "_02", "_", "_2a", numbers from 100000
    // up, a "_2" in a folder name and a bare "_2" with nothing before it all leave the name whole.
    const Row rows[] = {
        {"bak/Inventur_2.txt", "bak/Inventur.txt", 2},
        {"bak/~Inventur_10.txt", "bak/~Inventur.txt", 10},
        {"bak/Inventur_2", "bak/Inventur", 2},
        {"a.tar_3.gz", "a.tar.gz", 3},
        {"~Inventur_2_3.txt", "~Inventur_2.txt", 3},
        {"C:\\Sich\\a_2.txt", "C:\\Sich\\a.txt", 2},
        {"~Inventur_99999.txt", "~Inventur.txt", 99999},
        // Past the range: a name of its own.
        {"~Inventur_100000.txt", "~Inventur_100000.txt", 1},
        {"~Inventur_999999999.txt", "~Inventur_999999999.txt", 1},
        {"~Inventur_1000000000.txt", "~Inventur_1000000000.txt", 1},
        {"bak/Inventur.txt", "bak/Inventur.txt", 1},
        {"bak/Inventur_1.txt", "bak/Inventur_1.txt", 1},
        {"bak/Inventur_0.txt", "bak/Inventur_0.txt", 1},
        {"bak/Inventur_02.txt", "bak/Inventur_02.txt", 1},
        {"bak/Inventur_.txt", "bak/Inventur_.txt", 1},
        {"bak/Inventur_2a.txt", "bak/Inventur_2a.txt", 1},
        {"a_2.b/Inventur.txt", "a_2.b/Inventur.txt", 1},
        {"bak/.txt_2", "bak/.txt", 2},
        {"bak/_2.txt", "bak/_2.txt", 1},
    };
    for (const Row& row : rows) {
        // Starting at 0 shows that Unnumbered also sets the number when it takes nothing off.
        int n = 0;
        EXPECT_EQ(handoff::Unnumbered(row.path, n), row.plain) << row.path;
        EXPECT_EQ(n, row.n) << row.path;
        // Where a number was taken off, numbering the plain name again must give back exactly the
        // path.
        if (row.n > 1) {
            EXPECT_EQ(handoff::Numbered(row.plain, row.n), row.path);
        }
    }
}

// CopyNumber says under which number a name is a copy of the plain name: 1 for the plain name
// itself, 0 for anything that is not one of its copies. A claimed copy's ".<n>.uebergabe" tail is
// looked past, and numbers outside the range give 0.
TEST(Names, TheNumbersOfTheCopiesOfARecordFile)
{
    struct Row {
        const char* name;
        const char* plain;
        int number;
    };
    // Only the last "_<n>" counts. "~Inventur_2_2.txt" is copy 2 of "~Inventur_2.txt", which is in
    // turn copy 1 of itself, so the same file can be a copy of two plain names.
    const Row rows[] = {
        {"~Inventur.txt", "~Inventur.txt", 1},
        {"~Inventur_2.txt", "~Inventur.txt", 2},
        {"~Inventur_12.txt", "~Inventur.txt", 12},
        {"~Inventur_99999.txt", "~Inventur.txt", 99999},
        {"~Inventur.txt.1.uebergabe", "~Inventur.txt", 1}, // claimed
        {"~Inventur_3.txt.3.uebergabe", "~Inventur.txt", 3},
        {"~Inventur_02.txt", "~Inventur.txt", 0},
        {"~Inventur_1.txt", "~Inventur.txt", 0},
        {"~Inventur_100000.txt", "~Inventur.txt", 0}, // past the range
        {"~Inventur_999999999.txt", "~Inventur.txt", 0},
        {"~Inventur_2.txtx", "~Inventur.txt", 0},
        {"~Inventurx.txt", "~Inventur.txt", 0},
        {".~Inventur.txt.Ab12Cd", "~Inventur.txt", 0},
        {"~Lager.txt", "~Inventur.txt", 0},
        {"~Inventur_2_2.txt", "~Inventur_2.txt", 2},
        {"~Inventur_2.txt", "~Inventur_2.txt", 1},
        {"Inventur_4", "Inventur", 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(handoff::CopyNumber(row.name, row.plain), row.number)
            << row.name << " " << row.plain;
}

} // namespace
