// Every way the run stops with a message, and what it leaves on disk.
// A file held by another program is read back only once it is free again: on
// Windows nothing can read a file held without sharing.
#include "MergeTestSupport.h"

#include "merge/MergeRun.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
        WriteBytes(dir.Root() / "master.csv", kMaster);
        WriteBytes(dir.Out("~Daten.txt"), kRecord);
        WriteBytes(dir.Root() / "export.csv", kExport);
    }
    ~MergeFailure() override { plat::testing::ClearFaults(); }

    void Run() { RunMerge(settings, keys, quantities, host); }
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

// The record file cannot be opened: no merge; its move fails as well while it is
// held; the export file stays.
TEST_F(MergeFailure, RecordFileHeldByAnotherProgram)
{
    {
        OtherProcessLock lock(dir.Out("~Daten.txt"));
        Run();
    }
    ExpectStoppedUntouched({"Fehler bei der Umbenennung der Datei " + P(dir.Bak("Daten.txt")) +
                            " in " + P(dir.Out("~Daten.txt")) + kEnd});
    EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV")));
}

// The backup folder already holds the target name: first message, the export
// step still runs, the record file stays for a later start of the program.
TEST_F(MergeFailure, BackupTargetPresent)
{
    WriteBytes(dir.Bak("Daten.txt"), "frueher");
    Run();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                      P(dir.Bak("Daten.txt")) + " in " +
                                                      P(dir.Out("~Daten.txt")) + kEnd});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "frueher");
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), kRecord);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;3\r\nB;5\r\n");
    EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
}

// The export file is held open elsewhere: it cannot be deleted, the move fails,
// the export file keeps its content and the merge output stays under its name.
TEST_F(MergeFailure, ExportFileCannotBeReplaced)
{
    {
        OtherProcessLock lock(dir.Root() / "export.csv");
        Run();
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                      P(dir.Root() / "export.csv") + " in " +
                                                      P(dir.Out("_temp.txt")) + kEnd});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), "A;3\r\nB;5\r\n");
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
}

TEST_F(MergeFailure, BothMovesFailOneAfterTheOther)
{
    WriteBytes(dir.Bak("Daten.txt"), "frueher");
    settings.Export_Datei = u"";
    Run();
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{
                  "Fehler bei der Umbenennung der Datei " + P(dir.Bak("Daten.txt")) + " in " +
                      P(dir.Out("~Daten.txt")) + kEnd,
                  "Fehler bei der Umbenennung der Datei  in " + P(dir.Out("_temp.txt")) + kEnd}));
    EXPECT_EQ(host.closes, 2);
    EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), "A;3\r\nB;5\r\n");
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
}

} // namespace
