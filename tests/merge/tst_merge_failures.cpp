// Every way the run stops with a message, and what it leaves on disk.
// A file held by another program is read back only once it is free again: on
// Windows nothing can read a file held without sharing.
#include "merge_support.h"

#include "merge/MasterIndex.h"
#include "merge/MasterMerge.h"
#include "merge/MergeRun.h"
#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace mergetest;
using plat::testing::Fault;

namespace {

const std::string kMaster = "A;1\r\nB;2\r\n";
const std::string kRecord = "B;5\r\nA;3\r\n"; // A lies behind B: one rewind
const std::string kExport = "alter Export\r\n";
const std::string kEnd = "!\nProgramm wird beendet!";

class MergeFailure : public ::testing::Test {
protected:
    MergeFailure()
    {
        // A file held by another program is tried again on Windows: without pauses here.
        plat::SetPauseForTesting([](int) {});
        WriteBytes(dir.Root() / "master.csv", kMaster);
        WriteBytes(dir.Out("~Daten.txt"), kRecord);
        WriteBytes(dir.Root() / "export.csv", kExport);
    }
    ~MergeFailure() override
    {
        plat::testing::ClearFaults();
        plat::SetPauseForTesting({});
    }

    void Run() { RunMerge(settings, keys, quantities, memory, host); }
    std::string P(const fs::path& p) const { return p.string(); }

    // The run stopped with exactly these messages: the master, the record file
    // and the export file are as they were.
    void ExpectStoppedUntouched(const std::vector<std::string>& messages)
    {
        EXPECT_EQ(host.messages, messages);
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(keys.Count(), 0);
        EXPECT_EQ(quantities.Count(), 0);
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), kMaster);
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));
    }

    Scratch dir;
    MergeSettings settings = dir.Settings();
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
};

TEST_F(MergeFailure, MasterHeldByAnotherProgram)
{
    {
        OtherProcessLock lock(dir.Root() / "master.csv");
        Run();
    }
    ExpectStoppedUntouched(
        {"Fehler bei der Erstellung der CSV-Datei " + P(dir.Root() / "master.csv") + kEnd});
    EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), ""); // created, nothing written
}

TEST_F(MergeFailure, EveryOpenIsTriedAndReported)
{
    WriteBytes(dir.Out("_temp.txt"), "x");
    WriteBytes(dir.Out("Nicht_angelegt.CSV"), "y");
    {
        OtherProcessLock masterLock(dir.Root() / "master.csv");
        OtherProcessLock outputLock(dir.Out("_temp.txt"));
        OtherProcessLock sideLock(dir.Out("Nicht_angelegt.CSV"));
        Run();
    }
    ExpectStoppedUntouched({
        "Fehler bei der Erstellung der CSV-Datei " + P(dir.Root() / "master.csv") + kEnd,
        "Fehler bei der Erstellung der Ausgabedatei " + P(dir.Out("_temp.txt")) + kEnd,
        "Fehler bei der Erstellung der Datei " + P(dir.Out("Nicht_angelegt.CSV")) + kEnd,
    });
}

TEST_F(MergeFailure, SideFileHeldByAnotherProgram)
{
    WriteBytes(dir.Out("Nicht_angelegt.CSV"), "y");
    {
        OtherProcessLock lock(dir.Out("Nicht_angelegt.CSV"));
        Run();
    }
    ExpectStoppedUntouched(
        {"Fehler bei der Erstellung der Datei " + P(dir.Out("Nicht_angelegt.CSV")) + kEnd});
}

// "__temp.txt" cannot be deleted, so the merge output cannot take its name.
TEST_F(MergeFailure, RewindRenameFails)
{
    WriteBytes(dir.Out("__temp.txt"), "alt");
    {
        OtherProcessLock lock(dir.Out("__temp.txt"));
        Run();
    }
    ExpectStoppedUntouched({"Fehler bei der Umbenennung der Datei " + P(dir.Out("_temp.txt")) +
                            " in " + P(dir.Out("__temp.txt")) + kEnd});
    EXPECT_EQ(ReadBytes(dir.Out("__temp.txt")), "alt");
}

TEST_F(MergeFailure, ReadAndWriteErrors)
{
    struct Row {
        const char* name;
        Fault fault;
        std::string suffix;
        std::int64_t offset;
        std::string message;
        std::string record = kRecord + "Z;1\r\n"; // Z is missing: a side file line
    };
    const Row rows[] = {
        {"master", Fault::Read, "master.csv", 3,
         "Fehler beim Lesen der Datei " + P(dir.Root() / "master.csv") + kEnd},
        {"rewind copy", Fault::Write, "__temp.txt", 3,
         "Fehler beim Schreiben der Datei " + P(dir.Out("__temp.txt")) + kEnd},
        {"merge output", Fault::Write, P(fs::path("out") / "_temp.txt"), 2,
         "Fehler beim Schreiben der Datei " + P(dir.Out("_temp.txt")) + kEnd,
         "A;3\r\nB;5\r\n"}, // keys in order: the first merge output is the one written
        {"side file", Fault::Write, "Nicht_angelegt.CSV", 0,
         "Fehler beim Schreiben der Datei " + P(dir.Out("Nicht_angelegt.CSV")) + kEnd},
        {"record file", Fault::Read, "~Daten.txt", 4,
         "Fehler beim Lesen der Datei " + P(dir.Out("~Daten.txt")) + kEnd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host = RecordingHost();
        WriteBytes(dir.Out("~Daten.txt"), row.record);
        plat::testing::InjectFault(row.fault, row.suffix, row.offset);
        Run();
        plat::testing::ClearFaults();
        EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), row.record);
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));
    }
}

// The index of the master list cannot be allocated, on the one thread of a small
// list or in either half of a list indexed on two threads: the merge stops as for a
// master list that cannot be read, and the program is not ended by a thread left
// unjoined or by an exception out of the other half.
TEST_F(MergeFailure, IndexThatCannotBeAllocated)
{
    std::string master;
    for (int i = 0; i < 2000; ++i)
        master += "K" + std::to_string(i) + ";1\r\n";
    WriteBytes(dir.Root() / "master.csv", master);
    WriteBytes(dir.Out("~Daten.txt"), "K1500;2\r\nK10;3\r\n");
    struct Row {
        const char* name;
        std::int64_t splitFrom; // -1: one thread
        std::int64_t failAt;
    };
    const auto size = static_cast<std::int64_t>(master.size());
    const Row rows[] = {
        {"one thread", -1, size / 3},
        {"first half", 0, size / 4},
        {"second half", 0, size * 3 / 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host = RecordingHost();
        merge::testing::SetSplitIndexFrom(row.splitFrom < 0 ? std::int64_t{1} << 40 : 0);
        merge::testing::FailIndexAllocationAt(row.failAt);
        Run();
        merge::testing::FailIndexAllocationAt(-1);
        merge::testing::SetSplitIndexFrom(merge::kSplitIndexFrom);
        EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler beim Lesen der Datei " +
                                                          P(dir.Root() / "master.csv") + kEnd});
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "K1500;2\r\nK10;3\r\n");
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));
    }
    // Without the fault the same run goes through.
    host = RecordingHost();
    merge::testing::SetSplitIndexFrom(0);
    Run();
    merge::testing::SetSplitIndexFrom(merge::kSplitIndexFrom);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(fs::exists(dir.Bak("Daten.txt")));
}

// A record file that another program holds open (a virus scanner, an indexer, a sync
// client: on Windows with any share mode, a scanner's shares read, write and delete)
// is no verdict on the file: it waits for a later run, nothing said, nothing moved,
// and is merged once it is free. It was handed into the backup folder unmerged
// (shared delete) or ended the program (not shared).
TEST_F(MergeFailure, RecordFileHeldByAnotherProgramWaits)
{
    using namespace testsupport;
    const std::pair<const char*, unsigned> shares[] = {
        {"without sharing", kShareNone},
        {"sharing read", kShareRead},
        {"sharing read and write", kShareRead | kShareWrite},
        {"sharing read, write and delete", kShareRead | kShareWrite | kShareDelete},
        {"sharing delete", kShareDelete},
    };
    for (const auto& [name, share] : shares) {
        SCOPED_TRACE(name);
        {
            OtherProcessLock lock(dir.Out("~Daten.txt"), share);
            Run();
        }
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.closes, 0);
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_TRUE(fs::is_empty(dir.Bak()));
        EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV")));

        Run();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;3\r\nB;5\r\n");
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
        EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
        fs::remove(dir.Bak("Daten.txt"));
        fs::remove(dir.Out("Nicht_angelegt.CSV"));
        WriteBytes(dir.Out("~Daten.txt"), kRecord);
        WriteBytes(dir.Root() / "export.csv", kExport);
    }
}

#ifdef _WIN32
// Another program that holds a file of the hand-off for a moment only, as a scanner
// does with a file it has just seen: the open, the claim and the replacement try
// again (pausing through the clock's seam, where this test lets go of the file), and
// the run goes through as if nothing had been, with neither a message nor a record
// file left waiting.
TEST_F(MergeFailure, AMomentsHoldOnWindowsIsWaitedFor)
{
    using namespace testsupport;
    const std::pair<const char*, fs::path> files[] = {
        {"the record file", dir.Out("~Daten.txt")},
        {"the export file", dir.Root() / "export.csv"},
        {"the master list", dir.Root() / "master.csv"},
    };
    for (const auto& [name, path] : files) {
        for (const unsigned share : {unsigned{kShareNone}, unsigned{kShareRead | kShareWrite}}) {
            SCOPED_TRACE(std::string(name) + (share ? ", sharing read and write" : ""));
            std::vector<int> pauses;
            {
                OtherProcessLock lock(path, share);
                plat::SetPauseForTesting([&](int ms) {
                    pauses.push_back(ms);
                    if (pauses.size() == 2) lock.Release();
                });
                Run();
                plat::SetPauseForTesting([](int) {});
            }
            EXPECT_EQ(pauses, (std::vector<int>{25, 50}));
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(host.closes, 0);
            EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;3\r\nB;5\r\n");
            EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
            EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
            fs::remove(dir.Bak("Daten.txt"));
            WriteBytes(dir.Out("~Daten.txt"), kRecord);
            WriteBytes(dir.Root() / "export.csv", kExport);
        }
    }
}
#endif

// The backup folder already holds the target name (as a file, a folder or a link
// that leads nowhere): the record file takes the first free name with a suffix,
// without a message, and the program goes on.
TEST_F(MergeFailure, BackupTargetPresentTakesTheNextFreeName)
{
    WriteBytes(dir.Bak("Daten.txt"), "frueher");
    fs::create_directory(dir.Bak("Daten_2.txt"));
#ifdef _WIN32
    // Wine's file system makes no links: an older file takes the place of the link.
    WriteBytes(dir.Bak("Daten_3.txt"), "auch frueher");
#else
    fs::create_symlink(dir.Bak("fehlt"), dir.Bak("Daten_3.txt"));
#endif
    Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "frueher");
    EXPECT_EQ(ReadBytes(dir.Bak("Daten_4.txt")), kRecord);
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;3\r\nB;5\r\n");
}

// The export file cannot be replaced: held open by another program (a spreadsheet),
// its folder missing, a folder under its name, no name at all. The message, the
// export file as it was, the merge output under its own name, and the record file
// stays in the output folder: the next run, once the export file can be replaced,
// merges it.
TEST_F(MergeFailure, ExportFileCannotBeReplaced)
{
    struct Row {
        const char* name;
        std::string exportFile; // below the scratch folder, "" for an empty setting
        std::function<void(const fs::path&)> spoil;
    };
    const Row rows[] = {
        {"held by another program", "export.csv", {}},
        {"folder missing", "fehlt/export.csv", {}},
        {"a folder under its name", "ordner.csv",
         [](const fs::path& p) { fs::create_directory(p); }},
        {"empty setting", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.messages.clear();
        host.closes = 0;
        const fs::path exportPath = dir.Root() / row.exportFile;
        settings.Export_Datei = row.exportFile.empty() ? String() : FromUtf8(P(exportPath));
        if (row.spoil) row.spoil(exportPath);
        if (std::string(row.name) == "held by another program") {
            OtherProcessLock lock(exportPath);
            Run();
        } else {
            Run();
        }
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                           (row.exportFile.empty() ? "" : P(exportPath)) + " in " +
                                           P(dir.Out("_temp.txt")) + kEnd});
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), "A;3\r\nB;5\r\n");
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));

        // The next run with an export file that can be replaced merges it once.
        host.messages.clear();
        settings.Export_Datei = FromUtf8(P(dir.Root() / "neu.csv"));
        Run();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadBytes(dir.Root() / "neu.csv"), "A;3\r\nB;5\r\n");
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
        EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
        fs::remove(dir.Root() / "neu.csv");
        fs::remove(dir.Bak("Daten.txt"));
        WriteBytes(dir.Out("~Daten.txt"), kRecord);
    }
}

// Holds the record file open, as another program would, from the moment the merge
// output is closed: the record file has been read, its move will fail.
plat::TFile* heldRecord = nullptr;
std::string recordToHold;
void HoldRecordFileAtTheOutputsClose(const char* step, const AnsiString& path)
{
    if (std::string(step) == "close" && path.size() >= 9 &&
        path.compare(path.size() - 9, 9, "_temp.txt") == 0 && !heldRecord->IsOpen())
        heldRecord->Open(recordToHold, plat::TFile::Mode::Read);
}

// The record file cannot leave the output folder after its merge (another program
// holds it): the export file is not replaced either, so the record file is merged
// exactly once, by the run after the next start.
TEST_F(MergeFailure, RecordFileHeldAfterItsMerge)
{
    plat::TFile holder;
    heldRecord = &holder;
    recordToHold = P(dir.Out("~Daten.txt"));
    plat::testing::SetStepHook(HoldRecordFileAtTheOutputsClose);
    Run();
    plat::testing::SetStepHook(nullptr);
    EXPECT_TRUE(holder.IsOpen());
    holder.Close();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                      P(dir.Bak("Daten.txt")) + " in " +
                                                      P(dir.Out("~Daten.txt")) + kEnd});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);

    host.messages.clear();
    Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;3\r\nB;5\r\n");
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
}

} // namespace
