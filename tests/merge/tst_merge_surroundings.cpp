// The merge run when its surroundings fail: a full disk, a folder that turns
// read-only, a file another program holds. Nothing may be lost: the record file
// stays in the output folder or lies complete in the backup folder, the export file
// is the previous one or the complete new one, the master list is never written;
// once the surroundings recover, the next run goes through.
#include "MergeTestSupport.h"
#include "restricted_child.h"

#include "merge/MergeRun.h"
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

using namespace mergetest;

namespace {

const std::string kExport = "alter Export\r\n";
const std::string kEnd = "!\nProgramm wird beendet!";
constexpr int kMasterLines = 200000; // about 3 MB

std::string Key(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "K%06d", n);
    return text;
}

// "K000000;0", "K000001;1", ... each line ended by CR LF.
std::string Master(int lines)
{
    std::string master;
    for (int n = 0; n < lines; ++n)
        master += Key(n) + ";" + std::to_string(n) + "\r\n";
    return master;
}

// The master list with the quantity of each given key overwritten.
std::string Overwritten(std::string master, const std::vector<std::pair<int, std::string>>& set)
{
    for (const auto& [n, quantity] : set) {
        const std::string head = Key(n) + ";";
        const std::size_t at = master.find(head);
        const std::size_t end = master.find('\r', at);
        master.replace(at + head.size(), end - at - head.size(), quantity);
    }
    return master;
}

std::string P(const fs::path& p)
{
    return p.string();
}

// What a run did, as the child hands it back: its messages and how often it closed
// the main window.
struct RunResult {
    std::vector<std::string> messages;
    int closes = 0;
};

class Surroundings : public ::testing::Test {
protected:
    Surroundings() { WriteBytes(dir.Root() / "export.csv", kExport); }

    void Seed(const std::string& master, const std::string& record)
    {
        WriteBytes(dir.Root() / "master.csv", master);
        WriteBytes(dir.Out("~Daten.txt"), record);
    }

    RunResult RunHere()
    {
        TStringList keys, quantities;
        RecordingHost host;
        RunMerge(settings, keys, quantities, host);
        EXPECT_EQ(keys.Count(), 0);
        EXPECT_EQ(quantities.Count(), 0);
        return {host.messages, host.closes};
    }

    // The run in a child process under the restriction; false when the restriction
    // cannot be set up here (the reason is in `why`).
    bool RunRestricted(const testchild::Restriction& restriction, RunResult& result,
                       std::string& why)
    {
        const testchild::Outcome outcome = testchild::Run(restriction, [this] {
            RunResult r = RunHere();
            r.messages.push_back(std::to_string(r.closes));
            return r.messages;
        });
        if (outcome.refused) {
            why = outcome.reason;
            return false;
        }
        EXPECT_TRUE(outcome.ran) << outcome.reason;
        result.messages = outcome.lines;
        if (!result.messages.empty()) {
            result.closes = std::stoi(result.messages.back());
            result.messages.pop_back();
        }
        return true;
    }

    // The run stopped before anything was passed on.
    void ExpectNothingPassedOn(const std::string& master, const std::string& record)
    {
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), record);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));
    }

    // The next run, with the surroundings in order again, passes everything on.
    void ExpectNextRunGoesThrough(const std::string& record, const std::string& exported)
    {
        const RunResult next = RunHere();
        EXPECT_TRUE(next.messages.empty());
        EXPECT_EQ(next.closes, 0);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), exported);
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
        EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
    }

    Scratch dir;
    MergeSettings settings = dir.Settings();
};

// A file size limit below the size of a file the run writes: the write fails as on
// a full disk, the run stops with its message and hands nothing on.
TEST_F(Surroundings, FullDiskWhileWritingStopsTheRun)
{
    struct Row {
        const char* name;
        int masterLines;
        std::string record;
        std::int64_t limit;
        const char* failing; // the file in the output folder whose write fails
        std::string exported;
    };
    std::string missingKeys;
    for (int n = 0; n < 100000; ++n)
        missingKeys += "M" + std::to_string(n) + ";1\r\n";
    const Row rows[] = {
        {"merge output, keys in order", kMasterLines, "K000005;7\r\nK150000;8\r\n", 1 << 20,
         "_temp.txt", Overwritten(Master(kMasterLines), {{5, "7"}, {150000, "8"}})},
        {"merge output beside the rewind copy", kMasterLines, "K150000;8\r\nK000005;7\r\n", 1 << 20,
         "_temp.txt", Overwritten(Master(kMasterLines), {{5, "7"}, {150000, "8"}})},
        {"side file", 1000, "K000005;7\r\n" + missingKeys, 256 << 10, "Nicht_angelegt.CSV",
         Overwritten(Master(1000), {{5, "7"}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string master = Master(row.masterLines);
        Seed(master, row.record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        WriteBytes(dir.Out("__temp.txt"), "alt\r\n");
        RunResult result;
        std::string why;
        ASSERT_TRUE(RunRestricted({row.limit, {}}, result, why)) << why;
        EXPECT_EQ(result.messages, std::vector<std::string>{"Fehler beim Schreiben der Datei " +
                                                            P(dir.Out(row.failing)) + kEnd});
        EXPECT_EQ(result.closes, 1);
        ExpectNothingPassedOn(master, row.record);
        ExpectNextRunGoesThrough(row.record, row.exported);
        fs::remove(dir.Bak("Daten.txt"));
    }
}

// The backup folder lies on another file system, which is full: the move of the
// record file is a copy there, which fails; the record file stays where it is and
// the export step still runs (as after any failed move of the record file).
TEST_F(Surroundings, FullDiskInTheBackupFolderOnAnotherFileSystem)
{
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm for a backup folder on another file system";
    const testsupport::TScratchFolder backupFolder("morvek-bak", "/dev/shm");
    const fs::path& backup = backupFolder.path();
    struct stat here {
    }, there{};
    ::stat(dir.Out().c_str(), &here);
    ::stat(backup.c_str(), &there);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is no file system of its own here";
    settings.Sicherungspfad = FromUtf8(backup.string() + "/");
    // Larger than the limit through a line that holds no record.
    const std::string record = "K000005;7\r\n" + std::string(2 << 20, 'x') + "\r\n";
    const std::string master = Master(1000);
    Seed(master, record);
    RunResult result;
    std::string why;
    ASSERT_TRUE(RunRestricted({1 << 20, {}}, result, why)) << why;
    EXPECT_EQ(result.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                        P(backup / "Daten.txt") + " in " +
                                                        P(dir.Out("~Daten.txt")) + kEnd});
    EXPECT_EQ(result.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), record);
    EXPECT_TRUE(fs::is_empty(backup)); // no part of the copy is left
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), Overwritten(master, {{5, "7"}}));
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);

    const RunResult next = RunHere();
    EXPECT_TRUE(next.messages.empty());
    EXPECT_EQ(ReadBytes(backup / "Daten.txt"), record);
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
}

// A folder turns read-only (mode 0555). As root the test runs the merge in a child
// without the capabilities that override file modes.
TEST_F(Surroundings, ReadOnlyFolder)
{
    struct Row {
        const char* name;
        const char* folder; // below the scratch folder
        std::function<std::vector<std::string>(const Scratch&)> messages;
        bool recordStays;    // the record file is still in the output folder
        bool exportReplaced; // the export file holds the new list
    };
    const std::string master = "A;1\r\nB;2\r\n";
    const std::string record = "A;3\r\n";
    const std::string merged = "A;3\r\nB;2\r\n";
    const Row rows[] = {
        {"output folder", "out",
         [](const Scratch& d) {
             return std::vector<std::string>{
                 "Fehler bei der Erstellung der Ausgabedatei " + P(d.Out("_temp.txt")) + kEnd,
                 "Fehler bei der Erstellung der Datei " + P(d.Out("Nicht_angelegt.CSV")) + kEnd};
         },
         true, false},
        {"backup folder", "bak",
         [](const Scratch& d) {
             return std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                             P(d.Bak("Daten.txt")) + " in " +
                                             P(d.Out("~Daten.txt")) + kEnd};
         },
         true, true},
        {"folder of the export file", "exp",
         [](const Scratch& d) {
             return std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                             P(d.Root() / "exp" / "export.csv") + " in " +
                                             P(d.Out("_temp.txt")) + kEnd};
         },
         false, false},
    };
    fs::create_directory(dir.Root() / "exp");
    settings.Export_Datei = FromUtf8(P(dir.Root() / "exp" / "export.csv"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, record);
        WriteBytes(dir.Root() / "exp" / "export.csv", kExport);
        const fs::path folder = dir.Root() / row.folder;
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        RunResult result;
        std::string why;
        const bool ran = RunRestricted({-1, {P(folder)}}, result, why);
        ::chmod(folder.c_str(), 0755);
        if (!ran) GTEST_SKIP() << "a read-only folder cannot be had here: " << why;

        EXPECT_EQ(result.messages, row.messages(dir));
        EXPECT_EQ(result.closes, 1);
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);
        EXPECT_EQ(ReadBytes(dir.Root() / "exp" / "export.csv"),
                  row.exportReplaced ? merged : kExport);
        if (row.recordStays) {
            EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), record);
            EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));
            const RunResult next = RunHere();
            EXPECT_TRUE(next.messages.empty());
            EXPECT_EQ(ReadBytes(dir.Root() / "exp" / "export.csv"), merged);
        } else {
            // The new list waits in the output folder under its own name.
            EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), merged);
        }
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
        EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
        fs::remove(dir.Bak("Daten.txt"));
        fs::remove(dir.Out("_temp.txt"));
    }
}

// A read-only output folder that still holds the merge output of an earlier run
// that stopped: the working files cannot be created anew there (the old ones are
// never written through), so the merge stops with its two creation messages. The
// export file must stay as it was.
TEST_F(Surroundings, ReadOnlyOutputFolderKeepsTheExportFile)
{
    const std::string master = "A;1\r\nB;2\r\n";
    Seed(master, "A;3\r\n");
    WriteBytes(dir.Out("_temp.txt"), "halb");
    WriteBytes(dir.Out("Nicht_angelegt.CSV"), "");
    ASSERT_EQ(::chmod(dir.Out().c_str(), 0555), 0);
    RunResult result;
    std::string why;
    const bool ran = RunRestricted({-1, {P(dir.Out())}}, result, why);
    ::chmod(dir.Out().c_str(), 0755);
    if (!ran) GTEST_SKIP() << "a read-only folder cannot be had here: " << why;
    EXPECT_EQ(
        result.messages,
        (std::vector<std::string>{
            "Fehler bei der Erstellung der Ausgabedatei " + P(dir.Out("_temp.txt")) + kEnd,
            "Fehler bei der Erstellung der Datei " + P(dir.Out("Nicht_angelegt.CSV")) + kEnd}));
    EXPECT_EQ(result.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kExport);
    EXPECT_EQ(ReadBytes(dir.Out("_temp.txt")), "halb");
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "A;3\r\n");
    ExpectNextRunGoesThrough("A;3\r\n", "A;3\r\nB;2\r\n");
}

// Another program holds the master list or the record file (an exclusive lock
// from another process): the run stops with the program's message and moves
// nothing; the run after the release goes through.
TEST_F(Surroundings, FileHeldByAnotherProgramThenReleased)
{
    struct Row {
        const char* name;
        fs::path held;
        std::string message;
    };
    const std::string master = "A;1\r\nB;2\r\n";
    const std::string record = "B;5\r\nA;3\r\n";
    const Row rows[] = {
        {"master list", dir.Root() / "master.csv",
         "Fehler bei der Erstellung der CSV-Datei " + P(dir.Root() / "master.csv") + kEnd},
        {"record file", dir.Out("~Daten.txt"),
         "Fehler bei der Umbenennung der Datei " + P(dir.Bak("Daten.txt")) + " in " +
             P(dir.Out("~Daten.txt")) + kEnd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        {
            OtherProcessLock lock(row.held);
            const RunResult result = RunHere();
            EXPECT_EQ(result.messages, std::vector<std::string>{row.message});
            EXPECT_EQ(result.closes, 1);
            ExpectNothingPassedOn(master, record);
        }
        ExpectNextRunGoesThrough(record, "A;3\r\nB;5\r\n");
        fs::remove(dir.Bak("Daten.txt"));
    }
}

} // namespace
