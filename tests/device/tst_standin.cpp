// The transfer cycle with the stand-in libraries build/bin/Gelmar.dll and
// Communication.dll, loaded by the program's loader, over temporary device folders.
#include "standin_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>

using namespace devtest;

namespace {

const String kFailed = u"Fehler bei der Übertragung";
const std::string kBackup = std::string("~") + kFixedStamp + ".txt";

// The PC side is <tmp>/Sicherung, <tmp>/Ausgabe and <tmp>/pc.
class StandInTransfer : public StandInFixture {
protected:
    StandInTransfer()
    {
        backup = dir.path() / "Sicherung";
        output = dir.path() / "Ausgabe";
        pc = dir.path() / "pc";
        for (const auto& folder : {backup, output, pc})
            fs::create_directories(folder);
        settings.Sicherungspfad = Text(backup, "/");
        settings.Ausgabepfad = Text(output, "/");
        settings.Lockup_Geraet = u"\\Lockup\\Neu\\Lockup.txt";
    }

    fs::path backup, output, pc;
};

} // namespace

TEST_F(StandInTransfer, NoDevicesCallsOnlyTheCount)
{
    Run();
    EXPECT_EQ(log, CallLog{"Count"});
    EXPECT_TRUE(Names(backup).empty());
    EXPECT_TRUE(Names(output).empty());
}

TEST_F(StandInTransfer, FetchesRemovesAndCopies)
{
    const std::string records = Fixture("device/Inventur_A.txt");
    const fs::path device = AddDevice("Geraet1", records);
    Run();
    EXPECT_EQ(log,
              (CallLog{"Count", "Length", "Describe 0 255", "Open 2 1",
                       "Fetch \\Daten\\~Inventur.txt", "Remove \\Daten\\~Inventur.txt", "Close"}));
    EXPECT_EQ(ReadBytes(backup / kBackup), records);
    EXPECT_EQ(ReadBytes(output / "~Inventur.txt"), records);
    EXPECT_FALSE(fs::exists(device / "Daten" / "~Inventur.txt"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(StandInTransfer, MidnightStampHasTheDateOnly)
{
    FixedClock midnight({2025, 3, 1, 0, 0, 0, 0});
    AddDevice("Geraet1", Fixture("device/Inventur_A.txt"));
    Run();
    EXPECT_EQ(Names(backup), std::vector<std::string>{"~2025030103.txt"});
}

TEST_F(StandInTransfer, OfflineFirstDeviceIsSkippedSilently)
{
    const fs::path first = AddDevice("Geraet1", Fixture("device/Inventur_A.txt"));
    WriteBytes(first / ".offline", "");
    const fs::path second = AddDevice("Geraet2", Fixture("device/Inventur_B.txt"));
    Run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Close"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Fetch \\Daten\\~Inventur.txt"), 1);
    EXPECT_TRUE(fs::exists(first / "Daten" / "~Inventur.txt"));
    EXPECT_FALSE(fs::exists(second / "Daten" / "~Inventur.txt"));
    EXPECT_EQ(ReadBytes(backup / kBackup), Fixture("device/Inventur_B.txt"));
    EXPECT_EQ(ReadBytes(output / "~Inventur.txt"), Fixture("device/Inventur_B.txt"));
    EXPECT_TRUE(host.messages.empty());
}

// Backup folder, record file path and the names they give; a failed fetch leaves the
// device's file where it is.
TEST_F(StandInTransfer, NamesOfBackupAndWorkingCopy)
{
    struct Case {
        const char* name;
        std::string backupSetting; // relative to the temporary folder
        String source;
        std::string deviceFile;  // inside the device folder
        std::string backupCopy;  // relative to the temporary folder; empty: none
        std::string workingCopy; // in the output folder; empty: none
    };
    const Case cases[] = {
        {"plain", "Sicherung/", u"\\Daten\\~Inventur.txt", "Daten/~Inventur.txt",
         "Sicherung/" + kBackup, "~Inventur.txt"},
        {"backup setting without slash", "Sicherung", u"\\Daten\\~Inventur.txt",
         "Daten/~Inventur.txt", "Sicherung" + kBackup, "~Inventur.txt"},
        {"missing backup folder", "Fehlt/", u"\\Daten\\~Inventur.txt", "Daten/~Inventur.txt", "",
         ""},
        {"source without backslash", "Sicherung/", u"~Inventur.txt", "~Inventur.txt",
         "Sicherung/" + kBackup, "~Inventur.txt"},
        {"source ending in backslash", "Sicherung/", u"\\Daten\\", "Daten/~Inventur.txt", "", ""},
        {"source leaving the device folder", "Sicherung/", u"\\..\\~Inventur.txt",
         "../~Inventur.txt", "", ""},
        {"Windows-1252 names", "Sicherung ä/", u"\\Daten\\~Müll.txt", "Daten/~Müll.txt",
         "Sicherung ä/" + kBackup, "~Müll.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(devices);
        fs::remove_all(backup);
        fs::remove_all(output);
        fs::create_directories(backup);
        fs::create_directories(output);
        fs::create_directories(dir.path() / "Sicherung ä");
        const fs::path device =
            AddDevice("Geraet1", Fixture("device/Inventur_A.txt"), c.deviceFile);
        settings.Sicherungspfad = Text(dir.path(), "/" + c.backupSetting);
        settings.Source_Datei = c.source;
        log.clear();
        Run();

        const bool fetched = !c.backupCopy.empty();
        if (fetched) {
            EXPECT_EQ(ReadBytes(dir.path() / c.backupCopy), Fixture("device/Inventur_A.txt"));
        }
        EXPECT_EQ(fs::exists(device / c.deviceFile), !fetched);
        EXPECT_EQ(Names(output), c.workingCopy.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.workingCopy});
        // A missing backup folder and a device path without a file name keep the
        // transfer from working: the cycle says so (and fetches nothing).
        const bool said = c.backupSetting == "Fehlt/" || c.source.back() == u'\\';
        EXPECT_EQ(host.messages.size(), said ? 1u : 0u);
        host.messages.clear();
        fs::remove_all(dir.path() / "Sicherung ä");
        fs::remove(dir.path() / ("Sicherung" + kBackup));
        fs::remove(dir.path() / "~Inventur.txt");
    }
}

// Two devices within one second, with copies of earlier cycles still waiting.
// Nothing replaces a backup copy; every working copy matches "~*.txt". With the merge
// on, no waiting copy is replaced: each delivery takes the number after the highest
// one that waits, so the numbers give the order of delivery. In device-only mode each
// device's copy replaces the one of an earlier cycle: the first under the record
// file's own name, the second under "_2".
TEST_F(StandInTransfer, TwoDevicesInOneSecondKeepEveryCopy)
{
    struct Row {
        bool deviceOnly;
        const char* first; // the names the copies of the two devices get
        const char* second;
        const char* next; // the name the copy of the next cycle gets
    };
    const Row rows[] = {
        {false, "~Inventur_3.txt", "~Inventur_4.txt", "~Inventur_5.txt"},
        {true, "~Inventur.txt", "~Inventur_2.txt", "~Inventur.txt"},
    };
    const std::string stamp = kFixedStamp;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.deviceOnly ? "device-only mode" : "merge on");
        fs::remove_all(devices);
        fs::remove_all(backup);
        fs::remove_all(output);
        fs::create_directories(backup);
        fs::create_directories(output);
        settings.Nur_Geraet = row.deviceOnly;
        WriteBytes(backup / kBackup, "earlier\n");
        WriteBytes(output / "~Inventur_2.txt", "not yet merged\n");
        WriteBytes(output / "~Inventur.txt", "earlier cycle\n");
        const fs::path first = AddDevice("Geraet1", Fixture("device/Inventur_A.txt"));
        AddDevice("Geraet2", Fixture("device/Inventur_B.txt"));
        Run();

        EXPECT_EQ(ReadBytes(backup / kBackup), "earlier\n");
        EXPECT_EQ(ReadBytes(backup / ("~" + stamp + "_2.txt")), Fixture("device/Inventur_A.txt"));
        EXPECT_EQ(ReadBytes(backup / ("~" + stamp + "_3.txt")), Fixture("device/Inventur_B.txt"));
        EXPECT_EQ(ReadBytes(output / row.first), Fixture("device/Inventur_A.txt"));
        EXPECT_EQ(ReadBytes(output / row.second), Fixture("device/Inventur_B.txt"));
        if (!row.deviceOnly) {
            EXPECT_EQ(ReadBytes(output / "~Inventur_2.txt"), "not yet merged\n");
            EXPECT_EQ(ReadBytes(output / "~Inventur.txt"), "earlier cycle\n");
        }
        EXPECT_EQ(Names(output).size(), row.deviceOnly ? 2u : 4u);

        WriteBytes(first / "Daten" / "~Inventur.txt", "next cycle\n");
        Run();
        EXPECT_EQ(ReadBytes(output / row.next), "next cycle\n");
        EXPECT_EQ(ReadBytes(backup / ("~" + stamp + "_4.txt")), "next cycle\n");
        EXPECT_TRUE(host.messages.empty());
    }
}

// The Lockup file: sent when switched on and present, then renamed to "~" + its name
// in its own folder; a rename that fails leaves it to be sent again next cycle.
TEST_F(StandInTransfer, LockupFile)
{
    struct Case {
        const char* name;
        bool on;
        bool bareName; // Lockup_Datei as a bare name in the working folder
        bool present;
        bool leftOver; // "~Lockup.txt" from an earlier send exists
        bool sent;
        bool sentAgain; // in the next cycle
    };
    const Case cases[] = {
        {"bare name", true, true, true, false, true, false},
        {"full path", true, false, true, false, true, false},
        {"no file", true, false, false, false, false, false},
        {"left-over marked file", true, true, true, true, true, true},
        {"switched off", false, false, true, false, false, false},
    };
    const std::string lockup = Fixture("device/Lockup.txt");
    WorkingFolder inPc(pc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(devices);
        fs::remove(pc / "Lockup.txt");
        fs::remove(pc / "~Lockup.txt");
        const fs::path device = AddDevice("Geraet1", "");
        const fs::path onDevice = device / "Lockup" / "Neu" / "Lockup.txt";
        if (c.present) WriteBytes(pc / "Lockup.txt", lockup);
        if (c.leftOver) WriteBytes(pc / "~Lockup.txt", "earlier\n");
        settings.Lockup = c.on;
        settings.Lockup_Datei = c.bareName ? String(u"Lockup.txt") : Text(pc, "/Lockup.txt");

        Run();
        EXPECT_EQ(ReadBytes(onDevice), c.sent ? std::optional(lockup) : std::nullopt);
        const bool renamed = c.sent && !c.leftOver;
        EXPECT_EQ(fs::exists(pc / "Lockup.txt"), c.present && !renamed);
        EXPECT_EQ(ReadBytes(pc / "~Lockup.txt"),
                  renamed ? std::optional(lockup)
                          : (c.leftOver ? std::optional<std::string>("earlier\n") : std::nullopt));

        fs::remove(onDevice);
        Run();
        EXPECT_EQ(fs::exists(onDevice), c.sentAgain);
        EXPECT_TRUE(host.messages.empty());
    }
}

// The stand-in's fetch creates its PC file anew: a link or a file of another user
// planted under the name is replaced, never written through.
TEST_F(StandInTransfer, FetchNeverWritesThroughWhatStandsUnderThePcName)
{
    AddDevice("Geraet1", "records\n");
    const fs::path victim = dir.path() / "victim.txt";
    const fs::path nowhere = dir.path() / "nowhere.txt";
    const fs::path target = pc / "copy.txt.part";
    const std::pair<const char*, std::function<void()>> plants[] = {
        {"link to a file", [&] { fs::create_symlink(victim, target); }},
        {"dangling link", [&] { fs::create_symlink(nowhere, target); }},
        {"file of another user",
         [&] {
             WriteBytes(target, "planted");
             ::chmod(target.c_str(), 0666);
             if (::geteuid() == 0) (void)::chown(target.c_str(), 65534, 65534);
         }},
    };
    ASSERT_NE(library, nullptr);
    const std::int32_t handle = library->Open(2, 1);
    ASSERT_NE(handle, 0);
    for (const auto& [what, plant] : plants) {
        SCOPED_TRACE(what);
        WriteBytes(victim, "keep");
        fs::remove(target);
        plant();
        EXPECT_EQ(library->Fetch(handle, "\\Daten\\~Inventur.txt", target.c_str()), 1);
        EXPECT_EQ(ReadBytes(victim), "keep");
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(ReadBytes(target), "records\n");
        struct stat st {};
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    fs::create_directory(pc / "folder");
    EXPECT_EQ(library->Fetch(handle, "\\Daten\\~Inventur.txt", (pc / "folder").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(pc / "folder"));
    library->Close(handle);
}

// The stand-in itself: which device paths name a file inside the device folder.
TEST_F(StandInTransfer, StandInRefusesPathsLeavingTheDevice)
{
    struct Case {
        const char* devicePath;
        std::int32_t result;
    };
    const Case cases[] = {
        {"\\Daten\\~Inventur.txt", 1},
        {"Daten\\~Inventur.txt", 1},
        {"\\Daten\\.\\..\\Daten\\~Inventur.txt", 1},
        {"\\..\\Geheim.txt", 0},
        {"\\Daten\\..\\..\\Geheim.txt", 0},
        {"\\Daten\\fehlt.txt", 0},
        {"\\Daten\\", 0},
        {"\\Daten", 0},
        {"", 0},
    };
    AddDevice("Geraet1", "records\n");
    WriteBytes(devices / "Geheim.txt", "outside\n");
    ASSERT_NE(library, nullptr);
    const std::int32_t handle = library->Open(2, 1);
    ASSERT_NE(handle, 0);
    for (const auto& c : cases) {
        const std::string target = (pc / "copy.txt").string();
        fs::remove(target);
        EXPECT_EQ(library->Fetch(handle, c.devicePath, target.c_str()), c.result) << c.devicePath;
        EXPECT_EQ(fs::exists(target), c.result != 0) << c.devicePath;
    }
    EXPECT_EQ(library->Remove(handle, "\\..\\Geheim.txt"), 0);
    EXPECT_TRUE(fs::exists(devices / "Geheim.txt"));
    EXPECT_EQ(library->Close(handle), 1);
    EXPECT_EQ(library->Close(handle), 0);
    EXPECT_EQ(library->Fetch(handle, "\\Daten\\~Inventur.txt", (pc / "x.txt").c_str()), 0);
    EXPECT_EQ(library->Open(2, 2), 0);
    EXPECT_EQ(library->Open(1, 1), 0);
}

TEST(GelmarLibrary, RefusesWithoutGelmarDll)
{
    TempDir empty;
    WorkingFolder inEmpty(empty.path());
    std::string error;
    EXPECT_EQ(LoadGelmarLibrary(empty.path().string(), error), nullptr);
    EXPECT_NE(error.find("Gelmar.dll"), std::string::npos) << error;
}

TEST(GelmarLibrary, FoundInTheWorkingFolder)
{
    TempDir empty;
    WorkingFolder inBin(MORVEK_BIN_DIR);
    std::string error;
    EXPECT_NE(LoadGelmarLibrary(empty.path().string(), error), nullptr) << error;
}

// Loading copies of the stand-ins needs a process that has not loaded
// Communication.dll yet (a loaded one would satisfy the dependency), so these run in
// a freshly started child.
class GelmarLibraryCopy : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Copies the named stand-ins into the temporary folder.
    void CopyStandIns(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            fs::copy_file(fs::path(MORVEK_BIN_DIR) / name, dir.path() / name);
    }

    // In the child: loads Gelmar.dll from the temporary folder; exit code 100 on
    // failure (the loader's message on stderr), else the device count.
    [[noreturn]] void LoadAndExit()
    {
        std::string error;
        auto library = LoadGelmarLibrary(dir.path().string(), error);
        if (library == nullptr) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(100);
        }
        std::exit(library->CountDevices());
    }

    TempDir dir;
};

TEST_F(GelmarLibraryCopy, RefusesToLoadWithoutCommunicationDll)
{
    CopyStandIns({"Gelmar.dll"});
    EXPECT_EXIT(LoadAndExit(), ::testing::ExitedWithCode(100), "Communication\\.dll");
}

// With GELMAR_GERAETE unset, the devices are the folders of "Geraete" beside the library.
TEST_F(GelmarLibraryCopy, DevicesBesideTheLibrary)
{
    CopyStandIns({"Gelmar.dll", "Communication.dll"});
    fs::create_directories(dir.path() / "Geraete" / "A");
    fs::create_directories(dir.path() / "Geraete" / "B");
    WriteBytes(dir.path() / "Geraete" / "keine_Geraet.txt", "");
    unsetenv("GELMAR_GERAETE");
    EXPECT_EXIT(LoadAndExit(), ::testing::ExitedWithCode(2), "");
}
