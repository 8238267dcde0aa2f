// The transfer cycle against an in-process fake of the vendor library: call order,
// arguments, exceptions; and the names it builds.
#include "device_support.h"

#include "device/Transfer.h"
#include "device/TransferCheck.h"
#include "handoff/Delivery.h"
#include "platform/core/dialogs.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace devtest;

namespace {

// A fake of the eight operations. Device numbers start at 1; a handle of 0 means the
// device cannot be opened. Fetch writes the PC file unless told otherwise.
class FakeGelmar final : public IGelmar {
public:
    std::int32_t count = 0;
    std::int32_t descriptionLength = 16;
    std::vector<std::int32_t> handles; // per device number - 1
    std::string fetchContent = "4711;1\n";
    std::int32_t fetchResult = 1;
    std::int32_t removeResult = 1;
    bool fetchWritesOnFailure = false; // a failed fetch writes the PC file all the same
    bool fetchWritesPartOnly = false; // writes half the content, then fails or throws
    std::string throwIn;              // "Fetch", "Remove" or "Send": throws there...
    std::int32_t throwForHandle = 0;  // ...for this handle
    std::vector<std::size_t> describeBufferSizes;
    const TransferBuffers* buffers = nullptr;

    std::int32_t CountDevices() override { return count; }
    std::int32_t DescriptionLength() override { return descriptionLength; }
    std::int32_t Describe(std::int32_t, char*, std::int32_t* length) override
    {
        if (buffers != nullptr) describeBufferSizes.push_back(buffers->Info_Puffer.size());
        *length = 3;
        return 1;
    }
    std::int32_t Open(std::int32_t, std::int32_t number) override
    {
        return handles.at(static_cast<std::size_t>(number - 1));
    }
    std::int32_t Fetch(std::int32_t handle, const char*, const char* pcPath) override
    {
        if (fetchWritesPartOnly) {
            WriteBytes(fs::path(AnsiToUtf8(pcPath)),
                       fetchContent.substr(0, fetchContent.size() / 2));
            MaybeThrow("Fetch", handle);
            return 0;
        }
        MaybeThrow("Fetch", handle);
        if (fetchResult != 0 || fetchWritesOnFailure)
            WriteBytes(fs::path(AnsiToUtf8(pcPath)), fetchContent);
        return fetchResult;
    }
    std::int32_t Remove(std::int32_t handle, const char*) override
    {
        MaybeThrow("Remove", handle);
        return removeResult;
    }
    std::int32_t Send(std::int32_t handle, const char*, const char*) override
    {
        MaybeThrow("Send", handle);
        return 1;
    }
    std::int32_t Close(std::int32_t) override { return 1; }

private:
    void MaybeThrow(const std::string& operation, std::int32_t handle)
    {
        if (operation == throwIn && handle == throwForHandle)
            throw std::runtime_error("device " + std::to_string(handle));
    }
};

class FakeTransfer : public ::testing::Test {
protected:
    FakeTransfer() : recorder(fake, log), host(log)
    {
        settings.Source_Datei = u"\\Daten\\~Inventur.txt";
        settings.Sicherungspfad = Text(dir.path(), "/Sicherung/");
        settings.Ausgabepfad = Text(dir.path(), "/Ausgabe/");
        fs::create_directories(dir.path() / "Sicherung");
        fs::create_directories(dir.path() / "Ausgabe");
        WriteBytes(dir.path() / "Lockup.txt", Fixture("device/Lockup.txt"));
        fake.buffers = &buffers;
    }

    void Run() { RunTransfer(settings, recorder, buffers, memory, host); }

    TempDir dir;
    FixedClock clock;
    FakeGelmar fake;
    CallLog log;
    RecordingGelmar recorder;
    RecordingHost host;
    TransferBuffers buffers;
    TransferMemory memory;
    TransferSettings settings;
};

const String kFailed = u"Fehler bei der Übertragung";

} // namespace

TEST_F(FakeTransfer, CallsTheOperationsInOrderWithTheirArguments)
{
    fake.count = 2;
    fake.handles = {0, 77};
    settings.Lockup = true;
    settings.Lockup_Datei = Text(dir.path(), "/Lockup.txt");
    settings.Lockup_Geraet = u"\\Lockup.txt";
    Run();
    const std::string backup = (dir.path() / "Sicherung").string() + "/~" + kFixedStamp + ".txt";
    const CallLog expected = {
        "Count",
        "Length",
        "Describe 0 16",
        "Open 2 1",
        "Length",
        "Describe 1 16",
        "Open 2 2",
        "Fetch \\Daten\\~Inventur.txt",
        "Remove \\Daten\\~Inventur.txt",
        // The Lockup file's path as the setting holds it.
        "Send " + dir.path().string() + "/Lockup.txt \\Lockup.txt",
        "Close",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ReadBytes(backup), fake.fetchContent);
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur.txt"), fake.fetchContent);
    EXPECT_TRUE(fs::exists(dir.path() / "~Lockup.txt"));
    EXPECT_EQ(fake.describeBufferSizes, (std::vector<std::size_t>{17, 17}));
    EXPECT_TRUE(buffers.Info_Puffer.empty());
    EXPECT_TRUE(host.messages.empty());
}

// The vendor library does not sync the backup copy it writes; the device may only
// forget its record file once that copy and the working copy are on the disk. Seen
// through the file layer's step seam, on both systems: the sync of the backup copy
// and the working copy's rename into place come before the removal.
namespace {
CallLog* g_steps = nullptr;
void LogStep(const char* step, const AnsiString& path)
{
    g_steps->push_back(std::string(step) + " " + fs::path(AnsiToUtf8(path)).filename().string());
}
} // namespace

TEST_F(FakeTransfer, BackupAndWorkingCopyOnTheDiskBeforeTheRemoval)
{
    fake.count = 1;
    fake.handles = {5};
    g_steps = &log;
    plat::testing::SetStepHook(LogStep);
    Run();
    plat::testing::SetStepHook(nullptr);
    const std::string backup = std::string("~") + kFixedStamp + ".txt";
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    const auto removal = at("Remove \\Daten\\~Inventur.txt");
    ASSERT_LT(removal, static_cast<long>(log.size()));
    EXPECT_LT(at("move " + backup), at("sync " + backup));
    EXPECT_LT(at("sync " + backup), at("copy-rename ~Inventur.txt"));
    EXPECT_LT(at("copy-rename ~Inventur.txt"), removal);
    EXPECT_EQ(ReadBytes(dir.path() / "Sicherung" / backup), fake.fetchContent);
}

TEST_F(FakeTransfer, NegativeDescriptionLengthCountsAsZero)
{
    fake.count = 1;
    fake.handles = {0};
    fake.descriptionLength = -5;
    Run();
    EXPECT_EQ(log, (CallLog{"Count", "Length", "Describe 0 0", "Open 2 1"}));
    EXPECT_EQ(fake.describeBufferSizes, (std::vector<std::size_t>{1}));
}

TEST_F(FakeTransfer, NegativeCountVisitsNoDevice)
{
    fake.count = -3;
    Run();
    EXPECT_EQ(log, (CallLog{"Count"}));
}

// An exception in any transfer step: the message once, then the close, then the next
// device, which is transferred in full.
TEST_F(FakeTransfer, ExceptionInATransferStepShowsTheMessageClosesAndGoesOn)
{
    for (const std::string step : {"Fetch", "Remove", "Send"}) {
        SCOPED_TRACE(step);
        log.clear();
        host.messages.clear();
        fake.count = 2;
        fake.handles = {11, 12};
        fake.throwIn = step;
        fake.throwForHandle = 11;
        settings.Lockup = true;
        settings.Lockup_Datei = Text(dir.path(), "/Lockup.txt");
        settings.Lockup_Geraet = u"\\Lockup.txt";
        WriteBytes(dir.path() / "Lockup.txt", Fixture("device/Lockup.txt"));
        fs::remove(dir.path() / "~Lockup.txt");
        Run();

        const auto message = std::find(log.begin(), log.end(), "Message " + ToUtf8(kFailed));
        ASSERT_NE(message, log.end());
        ASSERT_NE(message, log.begin());
        EXPECT_EQ((message - 1)->rfind(step, 0), 0u) << *(message - 1); // the failing call
        EXPECT_EQ(*(message + 1), "Close");
        EXPECT_EQ(host.messages, std::vector<String>{kFailed});
        // The second device runs through.
        const CallLog tail(message + 2, log.end());
        EXPECT_EQ(tail.front(), "Length");
        EXPECT_EQ(tail.back(), "Close");
        EXPECT_NE(std::find(tail.begin(), tail.end(), "Remove \\Daten\\~Inventur.txt"), tail.end());
    }
}

TEST_F(FakeTransfer, FailedFetchLeavesTheRecordFileOnTheDevice)
{
    fake.count = 1;
    fake.handles = {5};
    fake.fetchResult = 0;
    Run();
    EXPECT_EQ(log, (CallLog{"Count", "Length", "Describe 0 16", "Open 2 1",
                            "Fetch \\Daten\\~Inventur.txt", "Close"}));
    EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
    EXPECT_TRUE(host.messages.empty());
}

// A removal the library reports as failed, or that throws: the device keeps its
// record file and delivers it again, so its working copy goes again before a merge could take it;
// the backup copy stays (should the device have forgotten it after all), no mark.
TEST_F(FakeTransfer, RemovalReportedFailedTakesTheWorkingCopyBack)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "reports 0");
        for (const char* folder : {"Ausgabe", "Sicherung"})
            for (const auto& entry : fs::directory_iterator(dir.path() / folder))
                fs::remove(entry.path());
        log.clear();
        host.messages.clear();
        fake.count = 1;
        fake.handles = {5};
        fake.removeResult = throws ? 1 : 0;
        fake.throwIn = throws ? "Remove" : "";
        fake.throwForHandle = 5;
        Run();
        EXPECT_NE(std::find(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), log.end());
        EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
        EXPECT_EQ(Names(dir.path() / "Sicherung"),
                  std::vector<std::string>{std::string("~") + kFixedStamp + ".txt"});
        // A throw is the transfer's failure, said as any other step's.
        EXPECT_EQ(host.messages, throws ? std::vector<String>{kFailed} : std::vector<String>{});
    }
}

// A fetch that breaks off after part of the file, by failing or by throwing: no half
// record file under a backup name, nothing of it left, the record file on the device.
TEST_F(FakeTransfer, FetchBrokenOffLeavesNothingHalf)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "fails");
        log.clear();
        fake.count = 1;
        fake.handles = {5};
        fake.fetchWritesPartOnly = true;
        fake.throwIn = throws ? "Fetch" : "";
        fake.throwForHandle = 5;
        Run();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), 0);
        EXPECT_TRUE(Names(dir.path() / "Sicherung").empty());
        EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
    }
}

// Source_Datei ending in "\": the working copy would have no name (its target the
// output folder's text itself). Nothing is fetched, the device keeps its record file,
// and the cycle says why, once.
TEST_F(FakeTransfer, SourceEndingInBackslashGivesNoWorkingCopy)
{
    fake.count = 1;
    fake.handles = {5};
    settings.Source_Datei = u"\\Daten\\";
    Run();
    const std::string says = "Mit diesen Einstellungen werden die Geräte nicht ausgelesen: Datei "
                             "mit Pfad in Morvek \\Daten\\ nennt keine Datei.";
    EXPECT_EQ(
        log, (CallLog{"Count", "Length", "Describe 0 16", "Open 2 1", "Message " + says, "Close"}));
    EXPECT_TRUE(Names(dir.path() / "Sicherung").empty());
    EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
    EXPECT_TRUE(fs::is_directory(dir.path() / "Ausgabe"));
}

// Settings that keep the transfer from working (a folder the ANSI code page cannot
// spell, a missing one, no device path, the Lockup transfer without its paths): the
// cycle says which, all at once, in the first device's turn, and only once while they
// last; the steps they concern are left out, so the device keeps its record file and
// no file lands under a name the settings do not hold. Mended and spoilt again, they
// are said again.
TEST_F(FakeTransfer, SettingsThatKeepTheTransferFromWorkingAreSaidOnce)
{
    const std::string says = "Mit diesen Einstellungen werden die Geräte nicht ausgelesen: ";
    const std::string notSpelled = " enthält Zeichen, die die ANSI-Codepage nicht kennt";
    struct Row {
        const char* name;
        std::function<void(TransferSettings&, const fs::path&)> spoil;
        std::string problems; // "@" stands for the scratch folder
        bool fetches, sends;
    };
    const Row rows[] = {
        {"both folders under a name the code page cannot spell",
         [](TransferSettings& s, const fs::path& root) {
             fs::create_directories(root / u8"Łódź Magazyn" / "Ausgabe");
             fs::create_directories(root / u8"Łódź Magazyn" / "Sicherung");
             s.Ausgabepfad = Text(root, "/Łódź Magazyn/Ausgabe/");
             s.Sicherungspfad = Text(root, "/Łódź Magazyn/Sicherung/");
         },
         "Ausgabe-Pfad @/Łódź Magazyn/Ausgabe/" + notSpelled +
             "; Sicherungspfad @/Łódź "
             "Magazyn/Sicherung/" +
             notSpelled,
         false, true},
        {"no device path, and the backup folder missing",
         [](TransferSettings& s, const fs::path& root) {
             s.Source_Datei.clear();
             s.Sicherungspfad = Text(root, "/fehlt/");
         },
         "Datei mit Pfad in Morvek ist leer; Sicherungspfad @/fehlt/ ist kein Ordner", false, true},
        {"a device path the code page cannot spell",
         [](TransferSettings& s, const fs::path&) { s.Source_Datei = u"\\Daten\\~Łódź.txt"; },
         "Datei mit Pfad in Morvek \\Daten\\~Łódź.txt" + notSpelled, false, true},
        {"the Lockup transfer without its device path: the records still come",
         [](TransferSettings& s, const fs::path&) { s.Lockup_Geraet.clear(); },
         "Gerätepfad Lockup-Datei ist leer", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* folder : {"Ausgabe", "Sicherung"}) {
            fs::remove_all(dir.path() / folder);
            fs::create_directories(dir.path() / folder);
        }
        TransferSettings spoilt = settings;
        spoilt.Lockup = true;
        spoilt.Lockup_Datei = Text(dir.path(), "/Lockup.txt");
        spoilt.Lockup_Geraet = u"\\Daten\\Lockup.txt";
        WriteBytes(dir.path() / "Lockup.txt", "Lockup");
        fs::remove(dir.path() / "~Lockup.txt"); // sent by the row before
        row.spoil(spoilt, dir.path());
        std::string problems = row.problems;
        for (auto at = problems.find('@'); at != std::string::npos; at = problems.find('@'))
            problems.replace(at, 1, dir.path().string());
        const std::vector<String> once{FromUtf8(says + problems + ".")};
        fake.count = 2;
        fake.handles = {5, 6};
        for (int cycle = 0; cycle < 3; ++cycle)
            RunTransfer(spoilt, recorder, buffers, memory, host);
        EXPECT_EQ(host.messages, once);
        auto calls = [&](const char* what) {
            return std::count_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.rfind(what, 0) == 0; });
        };
        EXPECT_EQ(calls("Fetch") > 0, row.fetches);
        EXPECT_EQ(calls("Remove") > 0, row.fetches);
        EXPECT_EQ(calls("Send"), row.sends ? 1 : 0) << "sent once, then renamed";
        EXPECT_EQ(calls("Close"), 6);
        if (!row.fetches) {
            EXPECT_TRUE(Names(dir.path() / "Sicherung").empty());
            EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
        }
        // Mended, the cycle is silent; spoilt again, it says so again.
        RunTransfer(settings, recorder, buffers, memory, host);
        RunTransfer(spoilt, recorder, buffers, memory, host);
        EXPECT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages.back(), once.front());
        log.clear();
        host.messages.clear();
        transfer::ReportedTransferCheck(settings, memory);
    }
}

// What "OK" reports counts as said: the cycles do not say it again.
TEST_F(FakeTransfer, ProblemsReportedByOkAreNotSaidAgain)
{
    settings.Source_Datei.clear();
    EXPECT_EQ(transfer::TransferSettingsMessage(transfer::ReportedTransferCheck(settings, memory)),
              u"Mit diesen Einstellungen werden die Geräte nicht ausgelesen: Datei mit Pfad in "
              u"Morvek ist leer.");
    fake.count = 1;
    fake.handles = {5};
    Run();
    Run();
    EXPECT_TRUE(host.messages.empty());
}

// What the cycles said once belongs to whoever runs them: a second owner in the same
// process (another window, the next test) says it again, and the first one still
// remembers it.
TEST_F(FakeTransfer, TwoCycleOwnersDoNotShareWhatWasSaid)
{
    fake.count = 1;
    fake.handles = {5};
    TransferSettings spoilt = settings;
    spoilt.Source_Datei.clear();
    TransferSettings colliding = settings;
    colliding.CSV_Datei = Text(dir.path(), "/Ausgabe/~Inventur.txt");
    for (const TransferSettings* bad : {&spoilt, &colliding}) {
        SCOPED_TRACE(ToUtf8(bad->Source_Datei) + " " + ToUtf8(bad->CSV_Datei));
        TransferMemory first, second;
        RunTransfer(*bad, recorder, buffers, first, host);
        RunTransfer(*bad, recorder, buffers, first, host);
        ASSERT_EQ(host.messages.size(), 1u);
        RunTransfer(*bad, recorder, buffers, second, host);
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1], host.messages[0]);
        RunTransfer(*bad, recorder, buffers, first, host);
        RunTransfer(*bad, recorder, buffers, second, host);
        EXPECT_EQ(host.messages.size(), 2u);
        host.messages.clear();
    }
}

// The working copy cannot be written (the output folder missing, a folder under the
// working copy's name, the name of the master list or the export file): the device
// keeps its record file, nothing of this attempt stays, and nothing is replaced.
TEST_F(FakeTransfer, NoWorkingCopyNoRemoval)
{
    struct Row {
        const char* name;
        std::function<void(TransferSettings&, const fs::path&)> spoil;
        std::string says; // the message, said once while the collision lasts
    };
    const Row rows[] = {
        {"output folder missing",
         [](TransferSettings& s, const fs::path& root) { s.Ausgabepfad = Text(root, "/fehlt/"); },
         "=Mit diesen Einstellungen werden die Geräte nicht ausgelesen: Ausgabe-Pfad @/fehlt/ ist "
         "kein Ordner."},
        // (With the merge on, the copy takes the next name.)
        {"a folder under the working copy's name, device-only mode",
         [](TransferSettings& s, const fs::path& root) {
             fs::create_directory(root / "Ausgabe" / "~Inventur.txt");
             s.Nur_Geraet = true;
         },
         ""},
        {"the master list under the working copy's name, device-only mode",
         [](TransferSettings& s, const fs::path& root) {
             WriteBytes(root / "Ausgabe" / "Liste.csv", "Liste");
             s.Source_Datei = u"\\Daten\\Liste.csv";
             s.CSV_Datei = Text(root, "/Ausgabe/Liste.csv");
             s.Nur_Geraet = true;
         },
         "CSV-Datei /Ausgabe/Liste.csv"},
        {"the export file under the working copy's name, device-only mode",
         [](TransferSettings& s, const fs::path& root) {
             WriteBytes(root / "Ausgabe" / "Liste.csv", "Liste");
             s.Source_Datei = u"\\Daten\\Liste.csv";
             s.Export_Datei = Text(root, "/Ausgabe/./Liste.csv");
             s.Nur_Geraet = true;
         },
         "Export-Datei /Ausgabe/./Liste.csv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransferSettings spoilt = settings;
        for (const char* folder : {"Ausgabe", "Sicherung"}) {
            fs::remove_all(dir.path() / folder);
            fs::create_directories(dir.path() / folder);
        }
        row.spoil(spoilt, dir.path());
        const std::vector<std::string> before = Names(dir.path() / "Ausgabe");
        fake.count = 1;
        fake.handles = {5};
        log.clear();
        host.messages.clear();
        RunTransfer(spoilt, recorder, buffers, memory, host);
        RunTransfer(spoilt, recorder, buffers, memory, host);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) { return l.rfind("Remove", 0) == 0; }),
                  0);
        EXPECT_TRUE(Names(dir.path() / "Sicherung").empty());
        EXPECT_EQ(Names(dir.path() / "Ausgabe"), before);
        if (fs::is_regular_file(dir.path() / "Ausgabe" / "Liste.csv")) {
            EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "Liste.csv"), "Liste");
        }
        if (row.says.empty()) {
            EXPECT_TRUE(host.messages.empty());
        } else if (row.says[0] == '=') { // the whole message, "@" for the scratch folder
            std::string says = row.says.substr(1);
            says.replace(says.find('@'), 1, dir.path().string());
            EXPECT_EQ(host.messages, std::vector<String>{FromUtf8(says)});
        } else {
            const std::string setting = row.says.substr(0, row.says.find(' ') + 1);
            const std::string path = row.says.substr(row.says.find(' ') + 1);
            EXPECT_EQ(host.messages,
                      std::vector<String>{FromUtf8("Fehler in den Einstellungen: " + setting +
                                                   dir.path().string() + path +
                                                   " liegt im Ausgabe-Pfad unter dem Namen der "
                                                   "Datei im Gerät!")});
        }
    }
}

// The program ended after the working copy was made but before the device's removal
// returned: the device's mark still stands, and the device delivers the same bytes
// again. It is emptied now, without a second working copy; the mark goes.
TEST_F(FakeTransfer, DeliveryFetchedAgainIsNotCopiedTwice)
{
    fake.count = 1;
    fake.handles = {5};
    const AnsiString backup = ToAnsi(settings.Sicherungspfad), output = ToAnsi(settings.Ausgabepfad);
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur.txt", "1;1\n");
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur_2.txt", fake.fetchContent);
    WriteBytes(dir.path() / "fetched.txt", fake.fetchContent);
    const handoff::FetchMark mark{backup, 1, "\\Daten\\~Inventur.txt"};
    ASSERT_TRUE(handoff::MarkFetch(mark, output + "~Inventur_2.txt",
                                   ToAnsi(Text(dir.path(), "/fetched.txt"))));
    Run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), 1);
    EXPECT_EQ(Names(dir.path() / "Ausgabe"),
              (std::vector<std::string>{"~Inventur.txt", "~Inventur_2.txt"}));
    // The mark went with the removal: the backup copy of the fetch is all that stays.
    EXPECT_EQ(Names(dir.path() / "Sicherung").size(), 1u);

    // The device delivers the same bytes again, as a new delivery: merged.
    Run();
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur_3.txt"), fake.fetchContent);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), 2);
    EXPECT_TRUE(host.messages.empty());
}

// Fetched again, and the removal fails once more: the device keeps the file, so its
// mark stays, and the fetch after that is still the same delivery, not a new one.
TEST_F(FakeTransfer, DeliveryFetchedAgainWhoseRemovalFailsKeepsItsMark)
{
    fake.count = 1;
    fake.handles = {5};
    const AnsiString backup = ToAnsi(settings.Sicherungspfad), output = ToAnsi(settings.Ausgabepfad);
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur.txt", fake.fetchContent);
    WriteBytes(dir.path() / "fetched.txt", fake.fetchContent);
    const handoff::FetchMark mark{backup, 1, "\\Daten\\~Inventur.txt"};
    ASSERT_TRUE(handoff::MarkFetch(mark, output + "~Inventur.txt",
                                   ToAnsi(Text(dir.path(), "/fetched.txt"))));
    fake.removeResult = 0;
    Run();
    fake.removeResult = 1;
    Run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), 2);
    EXPECT_EQ(Names(dir.path() / "Ausgabe"), std::vector<std::string>{"~Inventur.txt"});
    for (const std::string& name : Names(dir.path() / "Sicherung"))
        EXPECT_EQ(name.find("marke"), std::string::npos) << name;
}

// Two genuine deliveries may hold the same bytes (one article counted twice): without
// the device's mark a fetched file is a new delivery whatever waits already, and it
// gets a working copy of its own after the ones that wait.
TEST_F(FakeTransfer, EqualBytesAreANewDelivery)
{
    fake.count = 1;
    fake.handles = {5};
    fake.fetchContent = "4711;1\r\n";
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur.txt", "4711;1\r\n");
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur_2.txt", "4712;3\r\n");
    Run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Remove \\Daten\\~Inventur.txt"), 1);
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur_3.txt"), "4711;1\r\n");
    // No mark stays behind a removal that returned.
    for (const std::string& name : Names(dir.path() / "Sicherung"))
        EXPECT_EQ(name.find("marke"), std::string::npos) << name;
}

// Device-only mode with two devices: every cycle's copies replace the ones before;
// the output folder does not fill up cycle after cycle.
TEST_F(FakeTransfer, DeviceOnlyModeKeepsOneCopyPerDevice)
{
    fake.count = 2;
    fake.handles = {5, 6};
    settings.Nur_Geraet = true;
    for (int cycle = 1; cycle <= 5; ++cycle) {
        fake.fetchContent = std::to_string(cycle) + ";1\r\n";
        Run();
    }
    EXPECT_EQ(Names(dir.path() / "Ausgabe"),
              (std::vector<std::string>{"~Inventur.txt", "~Inventur_2.txt"}));
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur.txt"), "5;1\r\n");
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur_2.txt"), "5;1\r\n");
}

// The library reports a fetch as failed (0) while a file with bytes arrived: the
// device keeps its record file, and the site is told once per device and program
// run, naming the device and the value.
TEST_F(FakeTransfer, FetchReportedFailedWhileTheFileArrivedIsSaidOnce)
{
    fake.count = 2;
    fake.handles = {5, 6};
    fake.fetchResult = 0;
    fake.fetchWritesOnFailure = true;
    settings.Source_Datei = u"\\Daten\\~Null.txt"; // a device path of this test alone
    Run();
    Run();
    const auto said = [](int device) {
        return u"Gerät " + FromUtf8(std::to_string(device)) +
               u": die Gerätebibliothek meldet beim Abholen der Datei \\Daten\\~Null.txt den "
               u"Wert 0 (fehlgeschlagen), obwohl Daten ankamen. Die Datei bleibt im Gerät und "
               u"wird nicht abgeglichen!";
    };
    EXPECT_EQ(host.messages, (std::vector<String>{said(1), said(2)}));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("Remove", 0) == 0; }),
              0);
    EXPECT_TRUE(Names(dir.path() / "Ausgabe").empty());
    EXPECT_TRUE(Names(dir.path() / "Sicherung").empty());

    // An empty file is no delivery to speak of: nothing said.
    host.messages.clear();
    fake.fetchContent.clear();
    settings.Source_Datei = u"\\Daten\\~Leer.txt";
    Run();
    EXPECT_TRUE(host.messages.empty());
}

// A name the program did not make, numbered past the range, is passed over: the next
// working copy takes the record file's own name and the numbering goes on from there.
TEST_F(FakeTransfer, NamesPastTheRangeArePassedOver)
{
    fake.count = 1;
    fake.handles = {5};
    WriteBytes(dir.path() / "Ausgabe" / "~Inventur_999999999.txt", "9;9\r\n");
    Run();
    Run();
    EXPECT_EQ(Names(dir.path() / "Ausgabe"),
              (std::vector<std::string>{"~Inventur.txt", "~Inventur_2.txt",
                                        "~Inventur_999999999.txt"}));
}

// What a crash in the middle of a transfer left: a fetch's part file in the backup
// folder and a copy's scratch file beside a working copy go at the first cycle that
// reaches a device; other names stay.
TEST_F(FakeTransfer, LeftoversOfACrashGo)
{
#ifdef _WIN32
    const std::vector<std::string> gone = {
        "Sicherung/~2024121412090503.txt.part", "Sicherung/~2024121412090503_2.txt.part",
        "Ausgabe/.~Inventur.txt.412-0.tmp", "Ausgabe/.~Inventur_2.txt.7-12.tmp"};
    const std::vector<std::string> kept = {"Sicherung/Lager.txt.part", "Ausgabe/~Inventur.txt",
                                           "Ausgabe/.~Inventur.txt.412-.tmp",
                                           "Ausgabe/.~Lager.txt.412-0.tmp"};
#else
    const std::vector<std::string> gone = {
        "Sicherung/~2024121412090503.txt.part", "Sicherung/~2024121412090503_2.txt.part",
        "Ausgabe/.~Inventur.txt.Ab12Cd", "Ausgabe/.~Inventur_2.txt.zzzzzz"};
    const std::vector<std::string> kept = {"Sicherung/Lager.txt.part", "Ausgabe/~Inventur.txt",
                                           "Ausgabe/.~Inventur.txt.Ab12C",
                                           "Ausgabe/.~Lager.txt.Ab12Cd"};
#endif
    for (const auto& name : gone)
        WriteBytes(dir.path() / name, "x");
    for (const auto& name : kept)
        WriteBytes(dir.path() / name, "x");
    fake.count = 1;
    fake.handles = {5};
    fake.fetchResult = 0;
    Run();
    for (const auto& name : gone)
        EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

// Exceptions while counting, describing or opening are not the transfer steps' and
// leave the cycle; the description buffer is released all the same.
TEST_F(FakeTransfer, ExceptionWhileOpeningLeavesTheCycle)
{
    fake.count = 2;
    fake.handles = {}; // Open throws std::out_of_range
    EXPECT_THROW(Run(), std::out_of_range);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(buffers.Info_Puffer.empty());
}

TEST(TransferStamp, FromTheFieldsInTheGermanLayout)
{
    struct Case {
        TDateTimeParts now;
        const char* stamp;
    };
    const Case cases[] = {
        {{2024, 12, 14, 9, 5, 3, 250}, "2024121412090503"},
        {{2024, 1, 2, 23, 59, 59, 999}, "2024010201235959"},
        {{2024, 1, 2, 0, 0, 0, 0}, "2024010201"}, // midnight: the date alone
        {{2024, 1, 2, 0, 0, 0, 1}, "2024010201000000"},
        {{2024, 1, 2, 0, 0, 1, 0}, "2024010201000001"},
        {{987, 3, 4, 5, 6, 7, 0}, "0987030403050607"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferStamp(c.now), c.stamp);
}

TEST(DeviceFileName, AfterTheLastBackslashOnly)
{
    struct Case {
        String path;
        String name;
    };
    const Case cases[] = {
        {u"\\Daten\\~Inventur.txt", u"~Inventur.txt"},
        {u"~Inventur.txt", u"~Inventur.txt"},
        {u"\\Daten\\", u""},
        {u"Daten/~Inventur.txt", u"Daten/~Inventur.txt"},
        {u"\\a\\b/c.txt", u"b/c.txt"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceFileName(c.path), c.name) << ToUtf8(c.path);
}
