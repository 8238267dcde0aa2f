// The merge run when its surroundings fail: a full disk, a folder that turns
// read-only, a file another program holds. Nothing may be lost: the record file
// stays in the output folder or lies complete in the backup folder, the export file
// is the previous one or the complete new one, the master list is never written;
// once the surroundings recover, the next run goes through.
#include "merge_support.h"
#include "restricted_child_posix.h"

#include "merge/MasterIndex.h"
#include "merge/MasterMerge.h"
#include "merge/MergeRun.h"
#include "merge/RecordFile.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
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
        MergeMemory memory;
        RecordingHost host;
        RunMerge(settings, keys, quantities, memory, host);
        EXPECT_EQ(keys.Count(), 0);
        EXPECT_EQ(quantities.Count(), 0);
        return {host.messages, host.closes};
    }

    // The run in a child process under the restriction; false when the restriction
    // cannot be set up here (the reason is in `why`).
    bool RunRestricted(const testsupport::Restriction& restriction, RunResult& result,
                       std::string& why)
    {
        const testsupport::Outcome outcome = testsupport::Run(restriction, [this] {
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
// record file is a copy there, which fails. The export file has taken the records
// already, so the record file is not merged again: the next run only moves it.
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
    // The export file has taken the records: the record file waits under its claimed
    // name, which no record search takes, to be moved by the next run.
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt.1.uebergabe")), record);
    EXPECT_TRUE(fs::is_empty(backup)); // no part of the copy is left
    const std::string merged = Overwritten(master, {{5, "7"}});
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), merged);
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);

    const RunResult next = RunHere();
    EXPECT_TRUE(next.messages.empty());
    EXPECT_EQ(ReadBytes(backup / "Daten.txt"), record);
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt.1.uebergabe")));
    EXPECT_FALSE(fs::exists(backup / "Daten_2.txt")) << "the record file is moved once";
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), merged);
}

// A folder turns read-only (mode 0555). As root the test runs the merge in a child
// without the capabilities that override file modes.
TEST_F(Surroundings, ReadOnlyFolder)
{
    struct Row {
        const char* name;
        const char* folder; // below the scratch folder
        std::function<std::vector<std::string>(const Scratch&)> messages;
        // The name under which the record file waits in the output folder: its own
        // (the next run merges it) or its claimed one (the export file has taken it,
        // the next run only moves it).
        const char* waitsAs;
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
         "~Daten.txt", false},
        {"backup folder", "bak",
         [](const Scratch& d) {
             return std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                             P(d.Bak("Daten.txt")) + " in " +
                                             P(d.Out("~Daten.txt")) + kEnd};
         },
         "~Daten.txt.1.uebergabe", true},
        // The export file cannot be replaced: the record file stays to be merged again.
        {"folder of the export file", "exp",
         [](const Scratch& d) {
             return std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                             P(d.Root() / "exp" / "export.csv") + " in " +
                                             P(d.Out("_temp.txt")) + kEnd};
         },
         "~Daten.txt", false},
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
        EXPECT_EQ(ReadBytes(dir.Out(row.waitsAs)), record);
        EXPECT_FALSE(fs::exists(dir.Bak("Daten.txt")));

        const RunResult next = RunHere();
        EXPECT_TRUE(next.messages.empty());
        EXPECT_EQ(ReadBytes(dir.Root() / "exp" / "export.csv"), merged);
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
        EXPECT_FALSE(fs::exists(dir.Out(row.waitsAs)));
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
// from another process): a held master list stops the run with the program's
// message, a held record file waits without a word (the hold says nothing about
// it); neither moves anything, and the run after the release goes through.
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
        {"record file", dir.Out("~Daten.txt"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        {
            OtherProcessLock lock(row.held);
            const RunResult result = RunHere();
            EXPECT_EQ(result.messages, row.message.empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{row.message});
            EXPECT_EQ(result.closes, row.message.empty() ? 0 : 1);
            ExpectNothingPassedOn(master, record);
        }
        ExpectNextRunGoesThrough(record, "A;3\r\nB;5\r\n");
        fs::remove(dir.Bak("Daten.txt"));
    }
}

// A spreadsheet has the export file or the master list open: on Linux LibreOffice
// marks that only by its lock file ".~lock.<name>#" beside the file. The file counts
// as held, as on Windows: the run stops with the held file's message, the export
// file is not replaced under the spreadsheet and the record file waits; once the
// spreadsheet has closed the file (its lock file gone) the next run goes through.
TEST_F(Surroundings, FileOpenInASpreadsheetThenClosed)
{
    struct Row {
        const char* name;
        fs::path lock;
        std::string message;
    };
    const std::string master = "A;1\r\nB;2\r\n";
    const std::string record = "B;5\r\nA;3\r\n";
    const Row rows[] = {
        {"export file", dir.Root() / ".~lock.export.csv#",
         "Fehler bei der Umbenennung der Datei " + P(dir.Root() / "export.csv") + " in " +
             P(dir.Out("_temp.txt")) + kEnd},
        {"master list", dir.Root() / ".~lock.master.csv#",
         "Fehler bei der Erstellung der CSV-Datei " + P(dir.Root() / "master.csv") + kEnd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        WriteBytes(row.lock, ",Benutzer,rechner,17.12.2026 19:00,file:///home/benutzer;");
        const RunResult result = RunHere();
        EXPECT_EQ(result.messages, std::vector<std::string>{row.message});
        EXPECT_EQ(result.closes, 1);
        ExpectNothingPassedOn(master, record);
        fs::remove(row.lock);
        ExpectNextRunGoesThrough(record, "A;3\r\nB;5\r\n");
        fs::remove(dir.Bak("Daten.txt"));
    }
}

// Another program rewrites the master list in place, as `cp` does, while the merge
// runs (on Linux nothing keeps such a writer out): between the index pass and the
// writing pass, or while the writing pass reads. The writing pass must see the
// bytes the index pass saw; when it does not, the run stops with the master list's
// read message and hands nothing on. A list rewritten with its own bytes goes through.
struct MasterRewrite {
    const char* step = "";     // the file layer's step before which it happens
    std::string pathEnd;       // ... of the file that step is about
    std::string masterPath;    // the master list, rewritten in place
    std::string bytes;         // with these bytes
    bool done = false;
};
MasterRewrite masterRewrite;

void RewriteMasterInPlace(const char* step, const AnsiString& path)
{
    MasterRewrite& r = masterRewrite;
    if (r.done || std::strcmp(step, r.step) != 0 || !path.ends_with(r.pathEnd)) return;
    r.done = true;
    // Opened for writing and emptied, then written: the same file, other bytes.
    std::FILE* file = std::fopen(r.masterPath.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(r.bytes.data(), 1, r.bytes.size(), file);
    std::fclose(file);
}

TEST_F(Surroundings, MasterListRewrittenDuringTheMerge)
{
    const std::string master = Master(kMasterLines);
    std::string changed = master;
    changed[master.size() / 2] ^= 1; // one byte in the middle
    const std::string inOrder = "K000005;7\r\nK150000;8\r\n";
    const std::string behind = "K150000;8\r\nK000005;7\r\n"; // the search takes its input over
    struct Row {
        const char* name;
        const std::string& record;
        const char* step;
        const char* pathEnd;
        std::string bytes;
        bool splitIndex;
    };
    const Row rows[] = {
        {"between the passes, a byte changed", behind, "move", "/__temp.txt", changed, false},
        {"between the passes, cut short", behind, "move", "/__temp.txt",
         master.substr(0, master.size() / 3), false},
        {"between the passes, grown", behind, "move", "/__temp.txt", master + "K999999;1\r\n", false},
        {"between the passes, indexed in two halves", behind, "move", "/__temp.txt", changed, true},
        {"while the writing pass reads", inOrder, "write", "out/_temp.txt", changed, false},
        {"while the writing pass reads, two halves", inOrder, "write", "out/_temp.txt", changed,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, row.record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        masterRewrite = {row.step, row.pathEnd, P(dir.Root() / "master.csv"), row.bytes, false};
        if (row.splitIndex) merge::testing::SetSplitIndexFrom(0);
        plat::testing::SetStepHook(&RewriteMasterInPlace);
        const RunResult result = RunHere();
        plat::testing::SetStepHook(nullptr);
        merge::testing::SetSplitIndexFrom(merge::kSplitIndexFrom);
        ASSERT_TRUE(masterRewrite.done);
        EXPECT_EQ(result.messages, std::vector<std::string>{"Fehler beim Lesen der Datei " +
                                                            P(dir.Root() / "master.csv") + kEnd});
        EXPECT_EQ(result.closes, 1);
        ExpectNothingPassedOn(row.bytes, row.record);
        fs::remove(dir.Out("~Daten.txt"));
    }

    // Rewritten with the bytes it had: the merge goes through.
    Seed(master, behind);
    masterRewrite = {"move", "/__temp.txt", P(dir.Root() / "master.csv"), master, false};
    plat::testing::SetStepHook(&RewriteMasterInPlace);
    const RunResult same = RunHere();
    plat::testing::SetStepHook(nullptr);
    EXPECT_TRUE(masterRewrite.done);
    EXPECT_TRUE(same.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), Overwritten(master, {{5, "7"}, {150000, "8"}}));
}

// A record file that another program is still writing into the output folder is
// left alone until it is complete: while the program holds it open for writing, and
// when it grows while the run reads it. Nothing is said; the next run takes it whole.
void AppendToRecordFile(std::int64_t bytesRead);
std::string growingRecordFile;

void AppendToRecordFile(std::int64_t)
{
    if (growingRecordFile.empty()) return;
    std::ofstream(growingRecordFile, std::ios::binary | std::ios::app) << "K000009;9\r\n";
    growingRecordFile.clear();
}

TEST_F(Surroundings, RecordFileStillBeingWritten)
{
    const std::string master = Master(1000);
    std::string record;
    for (int n = 0; n < 900; n += 3)
        record += Key(n) + ";" + std::to_string(n + 1) + "\r\n";
    while (record.size() < 200000) // several pieces of the reading
        record += "keine Zeile eines Satzes\r\n";
    const auto expectLeftAlone = [&](const RunResult& result, const std::string& recordNow) {
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(result.closes, 0);
        ExpectNothingPassedOn(master, recordNow);
        EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV")));
    };
    {
        SCOPED_TRACE("held open for writing");
        Seed(master, "");
        // The writer has written the first half and holds the file open; the system
        // counts every opener for writing, this process's own as well.
        std::ofstream writer(dir.Out("~Daten.txt"), std::ios::binary);
        writer << record.substr(0, record.size() / 2) << std::flush;
        expectLeftAlone(RunHere(), record.substr(0, record.size() / 2));
        writer << record.substr(record.size() / 2);
        writer.close();
        std::vector<std::pair<int, std::string>> merged;
        for (int n = 0; n < 900; n += 3)
            merged.push_back({n, std::to_string(n + 1)});
        ExpectNextRunGoesThrough(record, Overwritten(master, merged));
        fs::remove(dir.Bak("Daten.txt"));
    }
    {
        SCOPED_TRACE("grown while it was read");
        fs::remove(dir.Out("Nicht_angelegt.CSV"));
        Seed(master, record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        growingRecordFile = P(dir.Out("~Daten.txt"));
        merge::testing::SetRecordReadHook(&AppendToRecordFile);
        const RunResult result = RunHere();
        merge::testing::SetRecordReadHook(nullptr);
        EXPECT_TRUE(growingRecordFile.empty()); // it did grow
        expectLeftAlone(result, record + "K000009;9\r\n");
        std::vector<std::pair<int, std::string>> merged;
        for (int n = 0; n < 900; n += 3)
            merged.push_back({n, std::to_string(n + 1)});
        merged.push_back({9, "9"});
        ExpectNextRunGoesThrough(record + "K000009;9\r\n", Overwritten(master, merged));
    }
}

// A record file of millions of short records under a memory limit, in a child: one
// that the records of the file fit into is merged (its lines held as texts of their
// own took some thirty times the file and did not fit), and one whose records do
// not fit stops the run with the read message for that file, the file left in the
// output folder; no exception leaves the run.
TEST_F(Surroundings, LargeRecordFileUnderAMemoryLimit)
{
    const std::string master = Master(2000);
    std::string record;
    record.reserve(44u << 20);
    for (unsigned n = 0; record.size() < (40u << 20); n = n * 1103515245u + 12345u)
        record += Key(static_cast<int>(n >> 8) % 2000) + ";1\r\n";
    settings.Modus = 1;
    struct Row {
        const char* name;
        std::int64_t allowance;
        bool merged;
    };
    const Row rows[] = {
        {"fits", std::int64_t{320} << 20, true},
        {"does not fit", std::int64_t{24} << 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(master, record);
        WriteBytes(dir.Root() / "export.csv", kExport);
        testsupport::Restriction restriction;
        restriction.memoryAllowance = row.allowance;
        RunResult result;
        std::string why;
        if (!RunRestricted(restriction, result, why)) GTEST_SKIP() << why;
        if (row.merged) {
            EXPECT_TRUE(result.messages.empty());
            EXPECT_EQ(result.closes, 0);
            EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
            EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
            EXPECT_NE(ReadBytes(dir.Root() / "export.csv"), kExport);
            fs::remove(dir.Bak("Daten.txt"));
        } else {
            EXPECT_EQ(result.messages, std::vector<std::string>{"Fehler beim Lesen der Datei " +
                                                                P(dir.Out("~Daten.txt")) + kEnd});
            EXPECT_EQ(result.closes, 1);
            ExpectNothingPassedOn(master, record);
        }
    }
}

} // namespace
