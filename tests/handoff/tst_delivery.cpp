// The hand-off's rules over folder contents: which name a delivery takes on each
// step of its road, given what stands in the output and backup folders.
#include "file_bytes.h"
#include "handoff/Delivery.h"
#include "handoff/HandOver.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

class HandOff : public ::testing::Test {
protected:
    HandOff()
    {
        fs::create_directories(Out());
        fs::create_directories(Bak());
    }
    fs::path Out(const std::string& name = {}) const { return scratch_.path() / "out" / name; }
    fs::path Bak(const std::string& name = {}) const { return scratch_.path() / "bak" / name; }
    static AnsiString Folder(const fs::path& folder) { return folder.string() + "/"; }
    // Fresh folders holding `names` (a name ending in "/" is a folder).
    void Fill(const fs::path& folder, const std::vector<std::string>& names)
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : names) {
            if (name.back() == '/')
                fs::create_directories(folder / name);
            else
                WriteBytes(folder / name, "x");
        }
    }
    std::vector<std::string> Names(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    handoff::HandOverPaths Paths() const
    {
        return {Folder(Out()), Folder(Bak()), (scratch_.path() / "export.csv").string()};
    }

    testsupport::TScratchFolder scratch_{"morvek-handoff"};
};

// With the merge on, a waiting copy is never replaced and the numbers give the order
// of delivery; names the program did not make, and names past the range, are passed
// over without stopping the numbering.
TEST_F(HandOff, WorkingCopyWithTheMergeOn)
{
    struct Row {
        std::vector<std::string> folder;
        std::vector<std::string> names; // the working copies of one cycle, device by device
    };
    const Row rows[] = {
        {{}, {"~Inventur.txt", "~Inventur_2.txt"}},
        {{"~Inventur.txt"}, {"~Inventur_2.txt", "~Inventur_3.txt"}},
        // After the highest one that waits, never in a gap below it.
        {{"~Inventur_3.txt"}, {"~Inventur_4.txt"}},
        {{"~Inventur.txt.1.uebergabe"}, {"~Inventur_2.txt"}},
        {{"~Inventur_2.txt.5.uebergabe"}, {"~Inventur_3.txt"}},
        {{"~Inventur.txt", "~Inventur_2.txt/"}, {"~Inventur_3.txt"}},
        {{"~Lager.txt", "Inventur.txt", "~Inventur_02.txt"}, {"~Inventur.txt"}},
        // Past the range: not a copy, no reason to stop.
        {{"~Inventur_999999999.txt"}, {"~Inventur.txt", "~Inventur_2.txt"}},
        {{"~Inventur.txt", "~Inventur_100000.txt"}, {"~Inventur_2.txt"}},
        // A copy at the very end of the range: the first free number serves.
        {{"~Inventur.txt", "~Inventur_99999.txt"}, {"~Inventur_2.txt", "~Inventur_3.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.folder));
        Fill(Out(), row.folder);
        handoff::CycleCopies cycle;
        for (const std::string& expected : row.names) {
            const AnsiString path =
                handoff::WorkingCopyPath(Folder(Out()), "~Inventur.txt", false, cycle);
            EXPECT_EQ(path, Folder(Out()) + expected);
            WriteBytes(fs::path(path), "x");
        }
    }
}

// Device-only mode: each device's copy of this cycle replaces what stood under its
// name; the numbers only keep the devices of one cycle apart.
TEST_F(HandOff, WorkingCopyInDeviceOnlyMode)
{
    Fill(Out(), {"~Inventur.txt", "~Inventur_2.txt", "~Inventur_3.txt", "~Inventur_7.txt"});
    for (int cycle = 0; cycle < 3; ++cycle) {
        handoff::CycleCopies copies;
        for (const char* expected : {"~Inventur.txt", "~Inventur_2.txt"})
            EXPECT_EQ(handoff::WorkingCopyPath(Folder(Out()), "~Inventur.txt", true, copies),
                      Folder(Out()) + expected);
    }
}

// The backup copy's name: never one that is taken, as a copy or as a fetch's part.
TEST_F(HandOff, FetchTarget)
{
    struct Row {
        std::vector<std::string> folder;
        std::string copy;
    };
    const Row rows[] = {
        {{}, "~2024121412090503.txt"},
        {{"~2024121412090503.txt"}, "~2024121412090503_2.txt"},
        {{"~2024121412090503.txt.part", "~2024121412090503_2.txt/"}, "~2024121412090503_3.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.copy);
        Fill(Bak(), row.folder);
        const handoff::FetchTarget target =
            handoff::MakeFetchTarget(Folder(Bak()), "2024121412090503");
        EXPECT_EQ(target.backupCopy, Folder(Bak()) + row.copy);
        EXPECT_EQ(target.part, Folder(Bak()) + row.copy + ".part");
    }
}

// The waiting copy merged next: the lowest number of a name; names past the range
// are names of their own.
TEST_F(HandOff, NextRecordFile)
{
    struct Row {
        std::vector<std::string> folder;
        std::string next; // empty: none
    };
    const Row rows[] = {
        {{}, ""},
        {{"Inventur.txt", "~Inventur.txt/"}, ""},
        {{"~Inventur_10.txt", "~Inventur_2.txt", "~Inventur_3.txt"}, "~Inventur_2.txt"},
        {{"~Inventur_2.txt", "~Inventur.txt"}, "~Inventur.txt"},
        {{"~Inventur_999999999.txt", "~Inventur_5.txt"}, "~Inventur_5.txt"},
        {{"~Lager.txt", "~Inventur_4.txt"}, "~Inventur_4.txt"},
        {{"~Inventur.txt.1.uebergabe", "~Lager_2.txt"}, "~Lager_2.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.folder));
        Fill(Out(), row.folder);
        AnsiString name;
        EXPECT_EQ(handoff::NextRecordFile(Folder(Out()), name), !row.next.empty());
        if (!row.next.empty()) {
            EXPECT_EQ(name, row.next);
        }
    }
}

// A record file's place in the backup folder comes from its unnumbered name: the
// first free number of "Inventur.txt", never "Inventur_2_2.txt".
TEST_F(HandOff, BackupNameFromTheUnnumberedName)
{
    struct Row {
        std::string record;
        std::vector<std::string> backup;
        std::string place;
    };
    const Row rows[] = {
        {"~Inventur.txt", {}, "Inventur.txt"},
        {"~Inventur_2.txt", {}, "Inventur.txt"},
        {"~Inventur_2.txt", {"Inventur.txt"}, "Inventur_2.txt"},
        {"~Inventur_3.txt", {"Inventur.txt", "Inventur_2.txt/", "Inventur_2_2.txt"},
         "Inventur_3.txt"},
        {"~Inventur_999999999.txt", {}, "Inventur_999999999.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        Fill(Out(), {row.record});
        Fill(Bak(), row.backup);
        EXPECT_FALSE(handoff::HandOver(Paths(), row.record, false).failed);
        EXPECT_EQ(ReadBytes(Bak(row.place)), "x");
        EXPECT_TRUE(Names(Out()).empty());
    }
}

// The same delivery again only with the device's mark, for its device path, its
// bytes and its working copy waiting with them; any other fetched file is new.
TEST_F(HandOff, FetchedAgainOnlyWithTheMark)
{
    const AnsiString fetched = (Bak() / "~1.txt").string(), copy = Folder(Out()) + "~Inventur.txt";
    const handoff::FetchMark mark{Folder(Bak()), 1, "\\Daten\\~Inventur.txt"};
    struct Row {
        const char* name;
        bool marked;
        handoff::FetchMark other; // the mark asked for instead (device 0: the same)
        std::string copyBytes;    // the working copy's, empty: none
        std::string fetchedBytes;
        bool again;
    };
    const Row rows[] = {
        {"no mark, equal bytes", false, {}, "4711;1\r\n", "4711;1\r\n", false},
        {"marked, equal bytes", true, {}, "4711;1\r\n", "4711;1\r\n", true},
        {"marked, other bytes", true, {}, "4711;1\r\n", "4711;2\r\n", false},
        {"marked, working copy never made", true, {}, "", "4711;1\r\n", false},
        {"marked for another device", true, {Folder(Bak()), 2, mark.devicePath}, "4711;1\r\n",
         "4711;1\r\n", false},
        {"marked for another device path", true, {Folder(Bak()), 1, "\\Daten\\~Lager.txt"},
         "4711;1\r\n", "4711;1\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill(Out(), {});
        Fill(Bak(), {});
        WriteBytes(fs::path(fetched), "4711;1\r\n");
        if (row.marked) {
            ASSERT_TRUE(handoff::MarkFetch(mark, copy, fetched));
        }
        if (!row.copyBytes.empty()) WriteBytes(fs::path(copy), row.copyBytes);
        WriteBytes(fs::path(fetched), row.fetchedBytes);
        EXPECT_EQ(handoff::FetchedAgain(row.other.device == 0 ? mark : row.other, fetched),
                  row.again);
        handoff::ClearFetchMark(mark);
        EXPECT_FALSE(handoff::FetchedAgain(mark, fetched));
    }
}

// A hand-over a crash broke off is finished only when the mark names its claim, and
// the export file takes only the merge output with the mark's digest; a claim the
// mark does not name is left alone and reported.
TEST_F(HandOff, BrokenHandOverFinishedOnlyWithItsOwnMergeOutput)
{
    const fs::path exportFile = scratch_.path() / "export.csv";
    struct Row {
        const char* name;
        bool marked;                // the mark names the claim
        std::string outputAtMark;   // "_temp.txt" when the mark was left ("": none)
        std::string outputNow;      // "_temp.txt" now ("": none)
        std::string exported;       // the export file afterwards
        bool finished;
    };
    const Row rows[] = {
        {"own mark, own merge output", true, "neu\r\n", "neu\r\n", "neu\r\n", true},
        {"own mark, export taken already", true, "neu\r\n", "", "alt\r\n", true},
        {"own mark, another merge output", true, "neu\r\n", "fremd\r\n", "alt\r\n", true},
        {"own mark, no merge of its own", true, "", "fremd\r\n", "alt\r\n", true},
        {"no mark, a merge output beside it", false, "", "fremd\r\n", "alt\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill(Out(), {});
        Fill(Bak(), {});
        WriteBytes(exportFile, "alt\r\n");
        WriteBytes(Out("~Inventur_2.txt.1.uebergabe"), "4711;1\r\n");
        if (!row.outputAtMark.empty()) WriteBytes(Out("_temp.txt"), row.outputAtMark);
        if (row.marked) {
            ASSERT_TRUE(handoff::MarkHandOver(Paths(), "~Inventur_2.txt.1.uebergabe",
                                              !row.outputAtMark.empty()));
        }
        fs::remove(Out("_temp.txt"));
        if (!row.outputNow.empty()) WriteBytes(Out("_temp.txt"), row.outputNow);
        const handoff::BrokenHandOver broken = handoff::FinishBrokenHandOver(Paths());
        EXPECT_EQ(broken.finished, row.finished);
        EXPECT_FALSE(broken.failure.failed);
        EXPECT_EQ(ReadBytes(exportFile), row.exported);
        if (row.finished) {
            EXPECT_TRUE(broken.foreign.empty());
            EXPECT_EQ(Names(Bak()), std::vector<std::string>{"Inventur.txt"});
            EXPECT_FALSE(fs::exists(Out("~Inventur_2.txt.1.uebergabe")));
        } else {
            EXPECT_EQ(broken.foreign, std::vector<AnsiString>{"~Inventur_2.txt.1.uebergabe"});
            EXPECT_TRUE(Names(Bak()).empty());
            EXPECT_EQ(ReadBytes(Out("_temp.txt")), row.outputNow);
            EXPECT_EQ(ReadBytes(Out("~Inventur_2.txt.1.uebergabe")), "4711;1\r\n");
        }
        // The mark is gone whatever came of it.
        for (const std::string& name : Names(Out()))
            EXPECT_EQ(name.find("marke"), std::string::npos) << name;
    }
}

} // namespace
