// The merge run's preconditions, the search for the record file and the folder
// texts as prefixes.
#include "merge_support.h"

#include "merge/MasterMerge.h"
#include "merge/MergeRun.h"
#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mergetest;

namespace {

fs::path FromUtf8ToPath(const String& text)
{
    return fs::path(ToUtf8(text));
}

// A second name of a file. Wine's file system makes no symbolic links; a hard link
// is the same file all the same.
void LinkFile(const fs::path& target, const fs::path& link)
{
#ifdef _WIN32
    fs::create_hard_link(target, link);
#else
    fs::create_symlink(target, link);
#endif
}

#ifdef _WIN32
// Wine's file system makes no link to a folder: the rows that need one are Linux's.
constexpr bool kFolderLinks = false;
// Whether names that differ only in case name different files.
constexpr bool kCaseCounts = false;
#else
constexpr bool kFolderLinks = true;
constexpr bool kCaseCounts = true;
#endif

// A name that leads to a device: on Windows a reserved name in any folder (also
// with an extension), on Linux a device node.
String DeviceName(const Scratch& d, const std::string& windowsName)
{
#ifdef _WIN32
    return FromUtf8(d.Root().string() + "\\" + windowsName + ".csv");
#else
    (void)d;
    (void)windowsName;
    return u"/dev/null";
#endif
}

// Each setting that keeps the run from starting: nothing happens, nothing is said.
TEST(MergeRun, UnusableSettingsDoNothing)
{
    const std::pair<const char*, std::function<void(MergeSettings&, const Scratch&)>> rows[] = {
        {"device only", [](MergeSettings& s, const Scratch&) { s.Nur_Geraet = true; }},
        {"empty separator", [](MergeSettings& s, const Scratch&) { s.Trennzeichen = u""; }},
        {"two separators", [](MergeSettings& s, const Scratch&) { s.Trennzeichen = u";;"; }},
        // No byte in the code page: no byte of the files could be it.
        {"separator the code page lacks",
         [](MergeSettings& s, const Scratch&) { s.Trennzeichen = u"Ω"; }},
        {"master missing",
         [](MergeSettings& s, const Scratch& d) {
             s.CSV_Datei = FromUtf8((d.Root() / "fehlt.csv").string());
         }},
        {"master is a folder",
         [](MergeSettings& s, const Scratch& d) {
             s.CSV_Datei = FromUtf8(d.Root().string() + "/bak");
         }},
        {"output folder missing",
         [](MergeSettings& s, const Scratch& d) {
             s.Ausgabepfad = FromUtf8((d.Root() / "fehlt").string() + "/");
         }},
        {"backup folder missing",
         [](MergeSettings& s, const Scratch& d) {
             s.Sicherungspfad = FromUtf8((d.Root() / "fehlt").string() + "/");
         }},
        // A character without an ANSI byte would name another file ("?").
        {"export name the code page cannot spell",
         [](MergeSettings& s, const Scratch& d) {
             s.Export_Datei = FromUtf8(d.Root().string()) + u"/Ω.csv";
         }},
        // A device is no list: reading it gives nothing or waits for ever, writing to
        // it loses the merged list.
        {"master list is a device",
         [](MergeSettings& s, const Scratch& d) { s.CSV_Datei = DeviceName(d, "COM1"); }},
        {"export file is a device",
         [](MergeSettings& s, const Scratch& d) { s.Export_Datei = DeviceName(d, "NUL"); }},
    };
    for (const auto& [name, spoil] : rows) {
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
        WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
        WriteBytes(dir.Root() / "export.csv", "alt");
        MergeSettings settings = dir.Settings();
        spoil(settings, dir);
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        EXPECT_EQ(RunMerge(settings, keys, quantities, memory, host), MergeRunResult::SettingsUnusable)
            << name;
        EXPECT_TRUE(host.messages.empty()) << name;
        EXPECT_EQ(host.closes, 0) << name;
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "A;2\r\n") << name;
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "alt") << name;
        EXPECT_FALSE(fs::exists(dir.Out("_temp.txt"))) << name;
        EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV"))) << name;
    }
}

// Settings that make the run's files collide: the run does nothing but say so, once
// while the same collision lasts, and the program goes on. Names are compared as the
// files they lead to.
TEST(MergeRun, CollidingSettingsDoNothingButSayItOnce)
{
    using Spoil = std::function<void(MergeSettings&, const Scratch&)>;
    const auto exportIs = [](const std::string& tail) -> Spoil {
        return [tail](MergeSettings& s, const Scratch& d) {
            s.Export_Datei = FromUtf8(d.Root().string() + tail);
        };
    };
    // The master list lies in the output folder under a record file's name.
    const auto masterIs = [](const std::string& tail) -> Spoil {
        return [tail](MergeSettings& s, const Scratch& d) {
            WriteBytes(fs::path(d.Root().string() + tail), "A;1\r\n");
            s.CSV_Datei = FromUtf8(d.Root().string() + tail);
        };
    };
    const auto backupIs = [](const std::string& tail) -> Spoil {
        return [tail](MergeSettings& s, const Scratch& d) {
            s.Sicherungspfad = FromUtf8(d.Root().string() + tail);
        };
    };
    // "@": the master list's setting.
    const std::string otherName = " ist ein anderer Name der CSV-Datei @!";
    const std::string inOutput = " liegt im Ausgabe-Pfad unter einem Namen \"~*.txt\"!";
    const std::string isOutput = " ist der Ausgabe-Pfad!";
    struct Row {
        const char* name;
        Spoil spoil;
        std::string setting; // the caption the message starts with
        std::string tail;    // the setting's text after the scratch folder
        std::string says;
    };
    const Row rows[] = {
        // Replacing the link's name would part it from the master list: the running
        // stock would end after one delivery.
        {"export is a link to the master list", exportIs("/link.csv"), "Export-Datei", "/link.csv",
         otherName},
        {"export is the record file", exportIs("/out/~Daten.txt"), "Export-Datei",
         "/out/~Daten.txt", inOutput},
        {"export would be found as a record file", exportIs("//out/./~neu.txt"), "Export-Datei",
         "//out/./~neu.txt", inOutput},
        {"master list would be found as a record file", masterIs("/out/~Liste.txt"), "CSV-Datei",
         "/out/~Liste.txt", inOutput},
        {"the same through ./", masterIs("/out/./~Liste.txt"), "CSV-Datei", "/out/./~Liste.txt",
         inOutput},
        {"backup folder is the output folder", backupIs("/out/"), "Sicherungspfad", "/out/",
         isOutput},
        {"the same through a link", backupIs("/out-link/"), "Sicherungspfad", "/out-link/",
         isOutput},
#ifdef _WIN32
        // Windows drops trailing dots and blanks of a name: these name "~Export.txt".
        {"export with a trailing dot", exportIs("/out/~Export.txt."), "Export-Datei",
         "/out/~Export.txt.", inOutput},
        {"export with a trailing blank", exportIs("/out/~Export.txt "), "Export-Datei",
         "/out/~Export.txt ", inOutput},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
        WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
        if (row.tail == "/out-link/" && !kFolderLinks) continue;
        LinkFile(dir.Root() / "master.csv", dir.Root() / "link.csv");
        if (kFolderLinks) fs::create_directory_symlink(dir.Out(), dir.Root() / "out-link");
        MergeSettings settings = dir.Settings();
        row.spoil(settings, dir);
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        EXPECT_EQ(RunMerge(settings, keys, quantities, memory, host), MergeRunResult::SettingsCollide);
        std::string says = row.says;
        if (const auto at = says.find('@'); at != std::string::npos)
            says.replace(at, 1, ToUtf8(settings.CSV_Datei));
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Fehler in den Einstellungen: " + row.setting + " " +
                                           dir.Root().string() + row.tail + says});
        EXPECT_EQ(host.closes, 0);
        RunMerge(settings, keys, quantities, memory, host); // said once while it lasts
        EXPECT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;1\r\n");
        EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "A;2\r\n");
        EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
        EXPECT_TRUE(fs::is_empty(dir.Bak()));
    }
}

// Names near a collision that are none: the run goes through; and a collision
// that comes back after good settings is said again.
TEST(MergeRun, SettingsNearACollisionGoThrough)
{
    const std::pair<const char*, std::function<void(MergeSettings&, const Scratch&)>> rows[] = {
        {"export in the output folder, another name",
         [](MergeSettings& s, const Scratch& d) {
             s.Export_Datei = FromUtf8(d.Out("export.txt").string());
         }},
        {"export named like a record file, but .csv",
         [](MergeSettings& s, const Scratch& d) {
             s.Export_Datei = FromUtf8(d.Out("~export.csv").string());
         }},
        {"export differs from the master list in case",
         [](MergeSettings& s, const Scratch& d) {
             s.Export_Datei = FromUtf8((d.Root() / "Master.csv").string());
         }},
        {"backup folder text without its closing /: copies go beside the output folder",
         [](MergeSettings& s, const Scratch& d) {
             s.Sicherungspfad = FromUtf8(d.Out().parent_path().string());
         }},
    };
    for (const auto& [name, spoil] : rows) {
        SCOPED_TRACE(name);
        // Where case does not count, the master list itself: the running stock (below).
        if (std::string(name).find("in case") != std::string::npos && !kCaseCounts) continue;
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
        WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
        MergeSettings settings = dir.Settings();
        spoil(settings, dir);
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        EXPECT_EQ(RunMerge(settings, keys, quantities, memory, host), MergeRunResult::Ran);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadBytes(FromUtf8ToPath(settings.Export_Datei)), "A;2\r\n");
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;1\r\n");
    }

    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
    MergeSettings colliding = dir.Settings();
    colliding.Export_Datei = FromUtf8(dir.Out("~Export.txt").string());
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(colliding, keys, quantities, memory, host);
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    RunMerge(colliding, keys, quantities, memory, host);
    EXPECT_EQ(host.messages.size(), 2u);
}

// The export file that is the master list (by its own name, however spelled): the
// running stock. Every record file adds to the list the previous one left.
TEST(MergeRun, TheExportFileMayBeTheMasterList)
{
    const std::pair<const char*, std::string> rows[] = {
        {"the same text", "/master.csv"},
        {"through ./ and ..", "/./out/..//master.csv"},
        {"in other case, where case does not count", "/MASTER.csv"},
    };
    for (const auto& [name, tail] : rows) {
        SCOPED_TRACE(name);
        if (tail == "/MASTER.csv" && kCaseCounts) continue; // another file there
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", "A;10\r\nB;1\r\n");
        MergeSettings settings = dir.Settings();
        settings.Modus = 1; // "Addieren"
        settings.Export_Datei = FromUtf8(dir.Root().string() + tail);
        MergeMemory memory;
        EXPECT_EQ(MergeSettingsProblem(settings, memory), u"");
        TStringList keys, quantities;
        RecordingHost host;
        for (const char* stock : {"A;13\r\nB;1\r\n", "A;16\r\nB;1\r\n"}) {
            WriteBytes(dir.Out("~Daten.txt"), "A;3\r\nX;1\r\n");
            EXPECT_EQ(RunMerge(settings, keys, quantities, memory, host), MergeRunResult::Ran);
            EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), stock);
            EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
            EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));
            EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), "X;1\r\n");
        }
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "A;3\r\nX;1\r\n");
        EXPECT_EQ(ReadBytes(dir.Bak("Daten_2.txt")), "A;3\r\nX;1\r\n");
        EXPECT_FALSE(fs::exists(dir.Root() / "export.csv"));
    }
}

// Holds the running stock open from the claim of the record file on (the merge has
// read the list and let go of it), as a spreadsheet that opens the list then would.
plat::TFile* heldStock = nullptr;
AnsiString stockToHold;
void HoldTheStockAtTheClaim(const char* step, const AnsiString& path)
{
    const std::string claimEnd = ".uebergabe";
    if (std::string(step) == "move" && path.size() > claimEnd.size() &&
        path.compare(path.size() - claimEnd.size(), claimEnd.size(), claimEnd) == 0 &&
        !heldStock->IsOpen())
        heldStock->Open(stockToHold, plat::TFile::Mode::Read);
}

// A running stock that another program holds when the merge output is to replace it:
// the export file's message, the list as it was, and the record file waits; the run
// after that adds it, once.
TEST(MergeRun, AHeldRunningStockKeepsTheRecordFileWaiting)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;10\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "A;3\r\n");
    MergeSettings settings = dir.Settings();
    settings.Modus = 1;
    settings.Export_Datei = settings.CSV_Datei;
    plat::SetPauseForTesting([](int) {}); // the retries of a held file on Windows
    plat::TFile holder;
    heldStock = &holder;
    stockToHold = ToAnsi(settings.CSV_Datei);
    plat::testing::SetStepHook(HoldTheStockAtTheClaim);
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(settings, keys, quantities, memory, host);
    plat::testing::SetStepHook(nullptr);
    EXPECT_TRUE(holder.IsOpen());
    holder.Close();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                      ToUtf8(settings.CSV_Datei) + " in " +
                                                      dir.Out("_temp.txt").string() +
                                                      "!\nProgramm wird beendet!"});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;10\r\n");
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "A;3\r\n");

    host.messages.clear();
    RunMerge(settings, keys, quantities, memory, host);
    RunMerge(settings, keys, quantities, memory, host);
    plat::SetPauseForTesting({});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;13\r\n");
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "A;3\r\n");
    EXPECT_FALSE(fs::exists(dir.Bak("Daten_2.txt")));
}

TEST(MergeRun, NoRecordFileDoesNothing)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
    WriteBytes(dir.Out("Daten.txt"), "A;2\r\n");  // no tilde
    WriteBytes(dir.Out("~Daten.csv"), "A;2\r\n"); // not .txt
    WriteBytes(dir.Root() / "export.csv", "alt");
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "alt");
    EXPECT_FALSE(fs::exists(dir.Out("Nicht_angelegt.CSV")));
    EXPECT_TRUE(fs::exists(dir.Out("Daten.txt")));
}

TEST(MergeRun, TakesOneRecordFilePerRun)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;1\r\nB;1\r\n");
    WriteBytes(dir.Out("~a.txt"), "A;5\r\n");
    WriteBytes(dir.Out("~b.txt"), "B;7\r\n");
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;5\r\nB;1\r\n");
    EXPECT_TRUE(fs::exists(dir.Bak("a.txt")));
    EXPECT_TRUE(fs::exists(dir.Out("~b.txt")));

    RunMerge(dir.Settings(), keys, quantities, memory, host);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;1\r\nB;7\r\n");
    EXPECT_TRUE(fs::exists(dir.Bak("b.txt")));
    EXPECT_TRUE(host.messages.empty());
}

// Copies of one record file that wait, numbered by the transfer in the order of their
// delivery: merged one per run in that order (~Daten_10.txt after ~Daten_9.txt, not
// after ~Daten.txt as by name); another record file's name by name.
TEST(MergeRun, WaitingCopiesInTheOrderOfDelivery)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;0\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "A;1\r\n");
    for (int n = 2; n <= 11; ++n)
        WriteBytes(dir.Out("~Daten_" + std::to_string(n) + ".txt"), "A;" + std::to_string(n) + "\r\n");
    WriteBytes(dir.Out("~Lager.txt"), "A;12\r\n");
    WriteBytes(dir.Out("~Daten_05.txt"), "A;13\r\n"); // no number of the transfer's
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    for (const int expected : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12}) {
        RunMerge(dir.Settings(), keys, quantities, memory, host);
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;" + std::to_string(expected) + "\r\n");
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Bak("Daten_10.txt")), "A;10\r\n");
}

// Folder texts are prefixes: without a trailing "/" the search looks beside the
// folder for names that begin with the folder's name and a tilde. The found name
// is then appended to the folder text again, so the record file cannot be opened
// and not be moved: the move's message, and the export file stays.
TEST(MergeRun, OutputFolderWithoutTrailingSlash)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;1\r\nB;2\r\n");
    WriteBytes(dir.Root() / "out~Daten.txt", "B;5\r\nA;3\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "A;9\r\n"); // inside the folder: not looked at
    WriteBytes(dir.Root() / "export.csv", "alt");
    MergeSettings settings = dir.Settings();
    settings.Ausgabepfad = FromUtf8((dir.Root() / "out").string());
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(settings, keys, quantities, memory, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " +
                                                      dir.Bak("ut~Daten.txt").string() + " in " +
                                                      (dir.Root() / "outout~Daten.txt").string() +
                                                      "!\nProgramm wird beendet!"});
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "alt");
    EXPECT_EQ(ReadBytes(dir.Root() / "out~Daten.txt"), "B;5\r\nA;3\r\n");
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), "A;9\r\n");
    EXPECT_FALSE(fs::exists(dir.Root() / "outNicht_angelegt.CSV"));
}

// The merge itself joins its file names to the folder's name.
TEST(MergeRun, MergeFilesBesideAFolderWithoutTrailingSlash)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A;1\r\nB;2\r\n");
    MergeSettings settings = dir.Settings();
    settings.Ausgabepfad = FromUtf8((dir.Root() / "out").string());
    TStringList keys, quantities;
    keys.Add(u"B");
    quantities.Add(u"5");
    keys.Add(u"A");
    quantities.Add(u"3");
    RecordingHost host;
    const merge::MergePaths paths = merge::MakeMergePaths(merge::ToAnsiPaths(settings));
    EXPECT_EQ(paths.output, Utf8ToAnsi((dir.Root() / "out_temp.txt").string()));
    EXPECT_EQ(Stammliste_Abgleichen(';', paths, merge::ModeOf(settings), keys, quantities, host),
              merge::MergeOutcome::Completed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "out_temp.txt"), "A;3\r\nB;5\r\n");
    EXPECT_EQ(ReadBytes(dir.Root() / "out__temp.txt"), "A;1\r\nB;5\r\n");
    EXPECT_EQ(ReadBytes(dir.Root() / "outNicht_angelegt.CSV"), "");
    EXPECT_TRUE(fs::is_empty(dir.Out()));
}

// A sum or difference beyond the range of numbers is never written as "INF": the
// device quantity counts as bad ("Menge falsch") and the line keeps its number.
TEST(MergeRun, AResultBeyondTheRangeOfNumbersIsABadQuantity)
{
    struct Row {
        int Modus;
        const char* master;
        const char* device;
        const char* line; // the master line afterwards
        bool bad;
    };
    const Row rows[] = {
        {1, "1.5E308", "1.5E308", "A;1.5E308;x\r\n", true},
        {1, "-1.5E308", "-1.5E308", "A;-1.5E308;x\r\n", true},
        {2, "-1.5E308", "1.5E308", "A;-1.5E308;x\r\n", true},
        {-1, "1.5E308", "-1.5E308", "A;1.5E308;x\r\n", true},
        {1, "1E308", "7E307", "A;1.7E308;x\r\n", false}, // near the end, still a number
        {2, "1.5E308", "1.5E308", "A;0;x\r\n", false},
    };
    for (const Row& row : rows) {
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", std::string("A;") + row.master + ";x\r\n");
        WriteBytes(dir.Out("~Daten.txt"), std::string("A;") + row.device + "\r\n");
        MergeSettings settings = dir.Settings();
        settings.Modus = row.Modus;
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        RunMerge(settings, keys, quantities, memory, host);
        const std::string what = std::string(row.master) + " " + row.device;
        EXPECT_TRUE(host.messages.empty()) << what;
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), row.line) << what;
        EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), row.bad ? "A;Menge falsch\r\n" : "")
            << what;
        EXPECT_TRUE(fs::exists(dir.Bak("Daten.txt"))) << what;
    }
}

// A separator outside 7-bit ASCII is the byte the code page gives its character:
// "€" is 0x80 in Windows-1252 (its code's low byte, 0xAC, is "¬"), in the master
// list and in the record file alike.
TEST(MergeRun, SeparatorIsTheCharactersByteInTheCodePage)
{
    Scratch dir;
    WriteBytes(dir.Root() / "master.csv", "A\x80" "1\r\nB\xac" "2\x80" "3\r\nC\x80" "4\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "C\x80" "7\r\nA\xac" "9\r\nA\x80" "5\r\n");
    MergeSettings settings = dir.Settings();
    settings.Trennzeichen = u"€";
    TStringList keys, quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(settings, keys, quantities, memory, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A\x80" "5\r\nB\xac" "2\x80" "3\r\nC\x80" "7\r\n");
    EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), "");
    EXPECT_TRUE(fs::exists(dir.Bak("Daten.txt")));
}

} // namespace
