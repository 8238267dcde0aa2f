// The hand-over after a merge, and a run that finds one a crash broke off: a record
// file claimed under "~<name>.<n>.uebergabe". The run finishes it - the export file
// takes the merge output while that still stands, the record file goes to its place
// in the backup folder - and merges nothing else; nothing is merged twice.
// What a move across file systems or a crash leaves beside its target goes as well.
#include "MergeTestSupport.h"

#include "merge/MergeRun.h"
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mergetest;

namespace {

const std::string kMaster = "A;1\r\nB;2\r\n";
const std::string kRecord = "B;5\r\nA;3\r\n";
const std::string kMerged = "A;3\r\nB;5\r\n";
const std::string kExport = "alter Export\r\n";

TEST(HandOver, FinishesWhatACrashBrokeOff)
{
    struct Row {
        const char* name;
        std::function<void(const Scratch&)> left; // what the crash left
        std::string exported;                     // the export file afterwards
        std::vector<std::pair<std::string, std::string>> backup; // the backup folder afterwards
    };
    const Row rows[] = {
        {"claimed, the merge output still waiting",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             WriteBytes(d.Out("_temp.txt"), kMerged);
         },
         kMerged, {{"Daten.txt", kRecord}}},
        {"claimed, the export file replaced already",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             WriteBytes(d.Root() / "export.csv", kMerged);
         },
         kMerged, {{"Daten.txt", kRecord}}},
        // Killed between the copy into the backup folder and the removal of the source.
        {"claimed, the move across file systems copied it already",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             WriteBytes(d.Bak("Daten.txt"), kRecord);
             WriteBytes(d.Root() / "export.csv", kMerged);
         },
         kMerged, {{"Daten.txt", kRecord}}},
        {"claimed, its place in the backup folder taken by another file",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             WriteBytes(d.Bak("Daten.txt"), "anders\r\n");
         },
         kExport, {{"Daten.txt", "anders\r\n"}, {"Daten_2.txt", kRecord}}},
        {"claimed for the third place of its name",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten_2.txt.3.uebergabe"), kRecord);
             WriteBytes(d.Bak("Daten_2.txt"), "eins\r\n");
             WriteBytes(d.Bak("Daten_2_2.txt"), "zwei\r\n");
         },
         kExport,
         {{"Daten_2.txt", "eins\r\n"}, {"Daten_2_2.txt", "zwei\r\n"}, {"Daten_2_3.txt", kRecord}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", kMaster);
        WriteBytes(dir.Root() / "export.csv", kExport);
        WriteBytes(dir.Out("~Daten_3.txt"), "A;7\r\n"); // waits for the next run
        row.left(dir);
        TStringList keys, quantities;
        RecordingHost host;
        RunMerge(dir.Settings(), keys, quantities, host);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), row.exported);
        std::vector<std::pair<std::string, std::string>> backup;
        for (const auto& entry : fs::directory_iterator(dir.Bak()))
            backup.emplace_back(entry.path().filename().string(),
                                ReadBytes(entry.path()).value_or(""));
        std::sort(backup.begin(), backup.end());
        EXPECT_EQ(backup, row.backup);
        EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
        EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV"))) << "merged nothing else";
        EXPECT_EQ(ReadBytes(dir.Out("~Daten_3.txt")), "A;7\r\n");
        for (const auto& entry : fs::directory_iterator(dir.Out()))
            EXPECT_EQ(entry.path().filename().string().find(".uebergabe"), std::string::npos);

        // The next run takes the waiting record file.
        RunMerge(dir.Settings(), keys, quantities, host);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;7\r\nB;2\r\n");
    }
}

// The export file cannot take the merge output of a claimed record file: the record
// file waits again under its own name, to be merged by the next run.
TEST(HandOver, ClaimedRecordFileWaitsAgainWhenTheExportFails)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", kMaster);
    WriteBytes(dir.Root() / "export.csv", kExport);
    WriteBytes(dir.Out("~Daten.txt.1.uebergabe"), kRecord);
    WriteBytes(dir.Out("_temp.txt"), kMerged);
    TStringList keys, quantities;
    RecordingHost host;
    {
        OtherProcessLock lock(dir.Root() / "export.csv");
        RunMerge(dir.Settings(), keys, quantities, host);
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{
                                 "Fehler bei der Umbenennung der Datei " +
                                 (dir.Root() / "export.csv").string() + " in " +
                                 dir.Out("_temp.txt").string() + "!\nProgramm wird beendet!"});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_TRUE(fs::is_empty(dir.Bak()));

    host.messages.clear();
    RunMerge(dir.Settings(), keys, quantities, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kMerged);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
}

// A record file without a merge of its own (every line dropped) is handed on without
// the merge output a run that did not complete left: that must never reach the
// export file, not even after a crash.
TEST(HandOver, StaleMergeOutputGoesBeforeARecordFileWithoutMerge)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", kMaster);
    WriteBytes(dir.Root() / "export.csv", kExport);
    WriteBytes(dir.Out("~Daten.txt"), "");
    WriteBytes(dir.Out("_temp.txt"), "A;3\r\n"); // half a list
    TStringList keys, quantities;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "");
    EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
}

// What a crash in the middle of a copy leaves beside its target (the copy's scratch
// file) in the backup folder and beside the export file goes at the first run; other
// names stay.
TEST(HandOver, LeftoversOfACopyGo)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", kMaster);
#ifdef _WIN32
    // "." + the name + "." + process id + "-" + counter + ".tmp".
    const std::vector<std::string> gone = {"bak/.Daten.txt.412-0.tmp", "bak/.Daten_2.txt.7-12.tmp",
                                           ".export.csv.412-3.tmp"};
    const std::vector<std::string> kept = {"bak/.Daten.txt.412-.tmp", "bak/.Daten.csv.412-0.tmp",
                                           "bak/Daten.txt.412-0.tmp", ".master.csv.412-0.tmp",
                                           "bak/.Daten.txt.41x-0.tmp"};
#else
    // "." + the name + "." + six letters or digits.
    const std::vector<std::string> gone = {"bak/.Daten.txt.Ab12Cd", "bak/.Daten_2.txt.zzzzzz",
                                           ".export.csv.Q1w2E3"};
    const std::vector<std::string> kept = {"bak/.Daten.txt.Ab12C", "bak/.Daten.csv.Ab12Cd",
                                           "bak/Daten.txt.Ab12Cd", ".master.csv.Q1w2E3",
                                           "bak/.Daten.txt.Ab-2Cd"};
#endif
    for (const auto& name : gone)
        WriteBytes(dir.Root() / name, "x");
    for (const auto& name : kept)
        WriteBytes(dir.Root() / name, "x");
    TStringList keys, quantities;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, host);
    for (const auto& name : gone)
        EXPECT_FALSE(fs::exists(dir.Root() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(dir.Root() / name)) << name;
}

} // namespace
