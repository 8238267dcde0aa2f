// The hand-over after a merge, and a run that finds one a crash broke off: a record
// file claimed under "~<name>.<n>.uebergabe", named by the hand-over's mark. The run
// finishes it - the export file takes the merge output while that still stands with
// the mark's digest, the record file goes to its place in the backup folder - and
// merges nothing else; nothing is merged twice. A claimed name without the mark is
// not the program's: it stays, and the run says so once.
// What a move across file systems or a crash leaves beside its target goes as well.
#include "merge_support.h"

#include "handoff/HandOver.h"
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

// The mark the hand-over of `claim` left before its claim, with the merge output
// that stood then (merged) or without one.
void LeaveMark(const Scratch& d, const std::string& claim, bool merged)
{
    const handoff::HandOverPaths paths{d.OutPrefix(), d.Bak().string(),
                                       (d.Root() / "export.csv").string()};
    ASSERT_TRUE(handoff::MarkHandOver(paths, claim, merged));
}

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
             LeaveMark(d, "~Daten.txt.1.uebergabe", true);
         },
         kMerged, {{"Daten.txt", kRecord}}},
        {"claimed, the export file replaced already",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             WriteBytes(d.Out("_temp.txt"), kMerged);
             LeaveMark(d, "~Daten.txt.1.uebergabe", true);
             fs::rename(d.Out("_temp.txt"), d.Root() / "export.csv");
         },
         kMerged, {{"Daten.txt", kRecord}}},
        // Killed between the copy into the backup folder and the removal of the source.
        {"claimed, the move across file systems copied it already",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             LeaveMark(d, "~Daten.txt.1.uebergabe", false);
             WriteBytes(d.Bak("Daten.txt"), kRecord);
             WriteBytes(d.Root() / "export.csv", kMerged);
         },
         kMerged, {{"Daten.txt", kRecord}}},
        {"claimed, its place in the backup folder taken by another file",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten.txt.1.uebergabe"), kRecord);
             LeaveMark(d, "~Daten.txt.1.uebergabe", false);
             WriteBytes(d.Bak("Daten.txt"), "anders\r\n");
         },
         kExport, {{"Daten.txt", "anders\r\n"}, {"Daten_2.txt", kRecord}}},
        // A numbered copy's place is numbered from its unnumbered name.
        {"claimed for the third place of its name",
         [](const Scratch& d) {
             WriteBytes(d.Out("~Daten_2.txt.3.uebergabe"), kRecord);
             LeaveMark(d, "~Daten_2.txt.3.uebergabe", false);
             WriteBytes(d.Bak("Daten.txt"), "eins\r\n");
             WriteBytes(d.Bak("Daten_2.txt"), "zwei\r\n");
         },
         kExport,
         {{"Daten.txt", "eins\r\n"}, {"Daten_2.txt", "zwei\r\n"}, {"Daten_3.txt", kRecord}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", kMaster);
        WriteBytes(dir.Root() / "export.csv", kExport);
        WriteBytes(dir.Out("~Daten_3.txt"), "A;7\r\n"); // waits for the next run
        row.left(dir);
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        RunMerge(dir.Settings(), keys, quantities, memory, host);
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
        RunMerge(dir.Settings(), keys, quantities, memory, host);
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
    LeaveMark(dir, "~Daten.txt.1.uebergabe", true);
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    {
        OtherProcessLock lock(dir.Root() / "export.csv");
        RunMerge(dir.Settings(), keys, quantities, memory, host);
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
    RunMerge(dir.Settings(), keys, quantities, memory, host);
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
    MergeMemory memory;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "");
    EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
}

// Names the program did not make: a planted claimed name, and a merge output beside
// it, never reach the backup folder or the export file; the run says so once and
// merges the copies that wait as if they were not there.
TEST(HandOver, ForeignClaimedNameIsLeftAloneAndSaidOnce)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", kMaster);
    WriteBytes(dir.Root() / "export.csv", kExport);
    WriteBytes(dir.Out("~x.txt.1.uebergabe"), "A;100\r\n");
    WriteBytes(dir.Out("_temp.txt"), "fremd\r\n");
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Die Datei " + dir.Out("~x.txt.1.uebergabe").string() +
                                       " trägt den Namen einer Übergabe, stammt aber nicht aus "
                                       "einem Abgleich dieses Programms. Sie bleibt unverändert "
                                       "im Ausgabe-Pfad liegen."});
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_TRUE(fs::is_empty(dir.Bak()));
    EXPECT_EQ(ReadBytes(dir.Out("~x.txt.1.uebergabe")), "A;100\r\n");

    // A record file delivered now is merged, with a merge output of its own.
    WriteBytes(dir.Out("~Daten.txt"), kRecord);
    host.messages.clear();
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kMerged);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
    EXPECT_EQ(ReadBytes(dir.Out("~x.txt.1.uebergabe")), "A;100\r\n");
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
    MergeMemory memory;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    for (const auto& name : gone)
        EXPECT_FALSE(fs::exists(dir.Root() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(dir.Root() / name)) << name;
}

} // namespace
