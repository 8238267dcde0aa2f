// The cycle's two handlers on the real window: they read the controls as they stand
// when they run (saved or not) and hand the values to the transfer and the merge.
#include "shell_support.h"

#include "platform/core/files.h"

namespace shelltest {
namespace {

// Fixture for the cycle's handlers. Each test gets a scratch folder with an output folder, a
// backup folder, a master list and a start-values store that points at all of them, so a record
// file written into the output folder is merged and backed up there.
class Handlers : public ShellTest {
protected:
    // The base setup runs first because everything below goes under dir_. The master list has two
    // rows: A with a description and B without one. The store turns quoting, device-only and
    // Lockup off and sets Modus to 1, the mode that adds (B 4 + 1 gives 5 in the transfer test).
    void SetUp() override
    {
        ShellTest::SetUp();
        fs::create_directories(dir_ + "/ausgabe");
        fs::create_directories(dir_ + "/sicherung");
        Write("master.csv", "A;10;Schrauben\r\nB;4\r\n");
        // The device path is escaped twice, once for C++ and once for the store syntax. The
        // control therefore reads \Daten\~Inventur.txt.
        SeedStartwerte(Text("Morvek_Datei", "\\\\Daten\\\\~Inventur.txt") +
                       Path("CSV_Datei", dir_ + "/master.csv") + Path("Pfad", dir_ + "/ausgabe/") +
                       Path("Sicherungspfad", dir_ + "/sicherung/") +
                       Path("Export_Datei", dir_ + "/export.csv") + Text("Trennzeichen", ";") +
                       "\"Anfuehrzeichen\"=dword:00000000\n\"Nur_Geraet\"=dword:00000000\n"
                       "\"Lockup\"=dword:00000000\n\"Modus\"=dword:00000001\n");
    }
    // Builds one string-value line of the store syntax. The value goes in unescaped, so callers
    // double the backslashes themselves, as Path does.
    static std::string Text(const std::string& name, const std::string& value)
    {
        return "\"" + name + "\"=\"" + value + "\"\n";
    }
    // A path of the scratch folder, whose backslashes (Windows) the syntax escapes.
    static std::string Path(const std::string& name, const std::string& path)
    {
        std::string escaped;
        // Doubles each backslash, so C:\tmp becomes C:\\tmp. Paths with only forward slashes pass
        // through unchanged.
        for (char c : path)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return Text(name, escaped);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Writes the bytes as given, with no line-ending conversion. The name is taken as UTF-8,
        // so names such as Zählung.txt work.
        WriteBytes(Utf8Path(dir_ + "/" + name), bytes);
    }
    std::string Read(const std::string& name) const
    {
        // A missing or unreadable file reads as an empty string. Tests that must tell a missing
        // file apart use fs::exists instead.
        return ReadBytes(Utf8Path(dir_ + "/" + name)).value_or("");
    }
};

// The mode is changed only in the control, yet the merge subtracts. A's count of 10 less the
// record's 3 gives 7 and keeps its description; B, absent from the record, keeps 4.
TEST_F(Handlers, TheMergeUsesTheModeTheControlHoldsNotTheSavedOne)
{
    TForm15& f = Build();
    f.Modus.SetItemIndex(2); // "Subtrahieren", not saved
    // A record file is a "~*.txt" in the output folder. It must exist before the tick so that the
    // cycle finds it.
    Write("ausgabe/~a.txt", "A;3\r\nX;1\r\n");
    FirstSecond();
    FirstTick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("export.csv"), "A;7;Schrauben\r\nB;4\r\n");
    // X has no row in the master list, so its line goes to Nicht_angelegt.CSV instead of the
    // export.
    EXPECT_EQ(Read("ausgabe/Nicht_angelegt.CSV"), "X;1\r\n");
    // The record file is moved into the backup folder with its leading "~" dropped, and the
    // original name is gone.
    EXPECT_EQ(Read("sicherung/a.txt"), "A;3\r\nX;1\r\n");
    EXPECT_FALSE(fs::exists(dir_ + "/ausgabe/~a.txt"));
    EXPECT_FALSE(app_->Terminated());
}

// With device-only checked in the control (again unsaved), the cycle does no merge. The record
// file stays in the output folder and no export file is created.
TEST_F(Handlers, DeviceOnlyModeLeavesTheRecordFileAndTheExport)
{
    TForm15& f = Build();
    f.Nur_Geraet.SetChecked(true);
    Write("ausgabe/~a.txt", "A;3\r\n");
    FirstSecond();
    FirstTick();
    EXPECT_TRUE(fs::exists(dir_ + "/ausgabe/~a.txt"));
    EXPECT_FALSE(fs::exists(dir_ + "/export.csv"));
}

// The merge first renames the export file to _temp.txt in the output folder. When that rename
// fails, it shows one box, and the program ends only after the cycle returns.
TEST_F(Handlers, AFatalMergeErrorEndsTheProgramOnceTheCycleReturned)
{
    Build();
    Write("ausgabe/~a.txt", "A;3\r\n");
    Write("export.csv", "alt\r\n");
    // Another program holds the export file (a spreadsheet): it cannot be replaced.
    plat::TFile held;
    // The handle stays open across the tick so that the rename inside the cycle fails. It is
    // closed before the reads below.
    ASSERT_TRUE(held.Open(dir_ + "/export.csv", plat::TFile::Mode::Read));
    FirstSecond();
    FirstTick();
    held.Close();
    // The message names both ends of the failed rename, with the scratch folder spelled out.
    EXPECT_EQ(boxes, std::vector<std::string>{"Fehler bei der Umbenennung der Datei " + dir_ +
                                              "/export.csv in " + dir_ +
                                              "/ausgabe/_temp.txt!\nProgramm wird beendet!"});
    // The record file stays for the next start, and so does the export file.
    EXPECT_EQ(Read("ausgabe/~a.txt"), "A;3\r\n");
    EXPECT_EQ(Read("export.csv"), "alt\r\n");
    // No backup copy is made, because the merge never finished.
    EXPECT_FALSE(fs::exists(dir_ + "/sicherung/a.txt"));
    EXPECT_TRUE(app_->Terminated());
    // Ending the program this way still saves the window placement.
    EXPECT_TRUE(PlacementSaved());
}

// A device that hands over one record file, recording the paths it was given.
class OneDevice final : public IGelmar {
public:
    // Filled by Fetch so the test can check which paths the transfer passed.
    std::string devicePath, pcPath;
    // Exactly one device is reported, and only number 1 opens below.
    std::int32_t CountDevices() override { return 1; }
    std::int32_t DescriptionLength() override { return 4; }
    // Returns success and leaves the buffer and the length as they were given.
    std::int32_t Describe(std::int32_t, char*, std::int32_t*) override { return 1; }
    // Device number 1 opens with handle 7; any other number gets 0.
    std::int32_t Open(std::int32_t, std::int32_t number) override { return number == 1 ? 7 : 0; }
    // Records both paths, writes one record, B;1, at the PC path as a device handing over its file
    // would, then reports success.
    std::int32_t Fetch(std::int32_t, const char* device, const char* pc) override
    {
        devicePath = device;
        pcPath = pc;
        std::ofstream(pc, std::ios::binary) << "B;1\r\n";
        return 1;
    }
    // Removing, sending and closing each report success and do nothing.
    std::int32_t Remove(std::int32_t, const char*) override { return 1; }
    std::int32_t Send(std::int32_t, const char*, const char*) override { return 1; }
    std::int32_t Close(std::int32_t) override { return 1; }
};

// The device path is edited in the control and not saved. The transfer passes it to Fetch,
// converted to the ANSI code page.
TEST_F(Handlers, TheTransferUsesTheDevicePathTheControlHolds)
{
    OneDevice device;
    // CreateForm is used instead of Build so that the window talks to this fake device.
    app_->CreateForm(form_, &device);
    form_->Source_Datei.SetText(u"\\Neu\\~Zählung.txt"); // edited, not saved
    FirstSecond();
    FirstTick();
    EXPECT_EQ(device.devicePath, ToAnsi(u"\\Neu\\~Zählung.txt"));
    // rfind with position 0 is a starts-with test: the working copy lands in the backup folder
    // under a name beginning with "~".
    EXPECT_EQ(device.pcPath.rfind(dir_ + "/sicherung/~", 0), 0u);
    // The working copy was merged in the same cycle and moved into the backup folder.
    EXPECT_EQ(Read("sicherung/Zählung.txt"), "B;1\r\n");
    // Modus 1 from the store adds, so B's 4 + 1 gives 5. A, absent from the record, keeps 10 and
    // its description.
    EXPECT_EQ(Read("export.csv"), "A;10;Schrauben\r\nB;5\r\n");
}

// "OK" saves, then says once, in one box, every setting that keeps the device
// transfer (in both modes) or the merge (with it on) from working, while the window
// is still open; the cycles after it stay silent about it (a collision is not shown a
// second time). A setting the transfer's line names is not named again on the
// merge's. "@" in a message stands for the scratch folder.
struct OkCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    // Changes the open window's controls before OK is pressed. It receives the scratch folder so
    // it can build paths.
    std::function<void(TForm15&, const std::string& dir)> edit;
    std::string message; // empty: no box
};

// Each case runs on a fresh fixture. The settings window is opened from the menu, edited and
// confirmed, and the boxes shown are compared with the case's message.
TEST_F(Handlers, OkSaysOnceWhichSettingKeepsTheMergeFromRunning)
{
    // Lead of the merge line. Its problems follow it, joined with "; " and closed with ".".
    const std::string prefix = "Mit diesen Einstellungen wird nicht abgeglichen: ";
    // Lead of the transfer line. When both lines appear, the transfer's comes first and a line
    // break separates them.
    const std::string transfer = "Mit diesen Einstellungen werden die Geräte nicht ausgelesen: ";
    const std::string notSpelled = " enthält Zeichen, die die ANSI-Codepage nicht kennt";
    const std::vector<OkCase> cases = {
        {"usable settings", [](TForm15&, const std::string&) {}, ""},
        {"no separator (a first start's)",
         [](TForm15& f, const std::string&) { f.Trennzeichen.SetText(u""); },
         prefix + "Trennzeichen \"\" ist nicht genau ein Zeichen."},
        {"two separator characters",
         [](TForm15& f, const std::string&) { f.Trennzeichen.SetText(u";;"); },
         prefix + "Trennzeichen \";;\" ist nicht genau ein Zeichen."},
        {"master list missing",
         [](TForm15& f, const std::string& dir) {
             f.CSV_Datei.SetText(FromUtf8(dir + "/stamm.csv"));
         },
         prefix + "CSV-Datei @/stamm.csv fehlt oder ist keine Datei."},
        {"output folder missing",
         [](TForm15& f, const std::string& dir) { f.Ausgabepfad.SetText(FromUtf8(dir + "/aus/")); },
         transfer + "Ausgabe-Pfad @/aus/ ist kein Ordner."},
        {"backup folder missing",
         [](TForm15& f, const std::string& dir) {
             f.Sicherungspfad.SetText(FromUtf8(dir + "/sich/"));
         },
         transfer + "Sicherungspfad @/sich/ ist kein Ordner."},
        {"no device path: nothing is ever fetched",
         [](TForm15& f, const std::string&) { f.Source_Datei.SetText(u""); },
         transfer + "Datei mit Pfad in Morvek ist leer."},
        {"a device path without a file name",
         [](TForm15& f, const std::string&) { f.Source_Datei.SetText(u"\\Daten\\"); },
         transfer + "Datei mit Pfad in Morvek \\Daten\\ nennt keine Datei."},
        {"everything a fresh store leaves empty, merge on: all named at once",
         [](TForm15& f, const std::string&) {
             // With all six texts emptied, the transfer line names the device path and both
             // folders, and the merge line names the separator and the master list. The empty
             // export file is named on neither line.
             for (TEdit* e : {&f.Source_Datei, &f.Ausgabepfad, &f.Sicherungspfad, &f.CSV_Datei,
                              &f.Export_Datei, &f.Trennzeichen})
                 e->SetText(u"");
         },
         transfer +
             "Datei mit Pfad in Morvek ist leer; Ausgabe-Pfad ist leer; Sicherungspfad "
             "ist leer.\n" +
             prefix + "Trennzeichen \"\" ist nicht genau ein Zeichen; CSV-Datei ist leer."},
        {"folders the code page cannot spell, merge on, and no separator",
         [](TForm15& f, const std::string& dir) {
             // Łódź cannot be written in the ANSI code page, so both folders go on the transfer
             // line. The empty separator still gets the merge line.
             f.Ausgabepfad.SetText(FromUtf8(dir + "/Łódź Magazyn/ausgabe/"));
             f.Sicherungspfad.SetText(FromUtf8(dir + "/Łódź Magazyn/sicherung/"));
             f.Trennzeichen.SetText(u"");
         },
         transfer + "Ausgabe-Pfad @/Łódź Magazyn/ausgabe/" + notSpelled +
             "; Sicherungspfad @/Łódź Magazyn/sicherung/" + notSpelled + ".\n" + prefix +
             "Trennzeichen \"\" ist nicht genau ein Zeichen."},
        {"folders the code page cannot spell, device only",
         [](TForm15& f, const std::string& dir) {
             // In device-only mode the same folders are still reported on the transfer line, but
             // no merge line appears.
             f.Nur_Geraet.SetChecked(true);
             f.Ausgabepfad.SetText(FromUtf8(dir + "/Łódź Magazyn/ausgabe/"));
             f.Sicherungspfad.SetText(FromUtf8(dir + "/Łódź Magazyn/sicherung/"));
         },
         transfer + "Ausgabe-Pfad @/Łódź Magazyn/ausgabe/" + notSpelled +
             "; Sicherungspfad @/Łódź Magazyn/sicherung/" + notSpelled + "."},
        {"the Lockup transfer on without its paths",
         [](TForm15& f, const std::string&) { f.Lockup.SetChecked(true); },
         transfer + "Dateipfad Lockup-Datei ist leer; Gerätepfad Lockup-Datei ist leer."},
        {"export file is the master list: the running stock",
         [](TForm15& f, const std::string& dir) {
             // An export file equal to the master list raises no box.
             f.Export_Datei.SetText(FromUtf8(dir + "/master.csv"));
         },
         ""},
        {"export file in the output folder under a record file's name",
         [](TForm15& f, const std::string& dir) {
             // A "~*.txt" export in the output folder matches the record-file pattern. It gets its
             // own message under a different lead.
             f.Export_Datei.SetText(FromUtf8(dir + "/ausgabe/~export.txt"));
         },
         "Fehler in den Einstellungen: Export-Datei @/ausgabe/~export.txt liegt im "
         "Ausgabe-Pfad unter einem Namen \"~*.txt\"!"},
        {"device only: no merge, no word",
         [](TForm15& f, const std::string&) {
             // No merge runs in device-only mode, so the empty separator goes unmentioned.
             f.Nur_Geraet.SetChecked(true);
             f.Trennzeichen.SetText(u"");
         },
         ""},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp gives each case its own scratch folder and store; the recorded boxes
        // and answers are cleared too.
        TearDown();
        SetUp();
        boxes.clear();
        answers.clear();
        TForm15& f = Build();
        FirstSecond();
        FirstTick();
        // The record file is written after the first cycle, so the timer cycles fired at the end
        // have something to merge.
        Write("ausgabe/~a.txt", "A;3\r\n");
        String savedSeparator;
        bool openWhileShown = false;
        // Runs when the box is answered. It records the separator the store holds at that moment
        // and whether the window was still showing.
        answers.push_back([&] {
            savedSeparator = StoredText(kStartwerte, u"Trennzeichen");
            openWhileShown = f.Showing();
        });
        // Queued before Choose because Choose returns only once the window closes. The edit and
        // the OK press therefore happen while the window is open.
        Soon([&] {
            c.edit(f, dir_);
            Press(f.Button3);
        });
        Choose(f.Einstellungen1);
        EXPECT_FALSE(f.Showing());
        std::string expected = c.message;
        // Each "@" becomes the scratch folder, so "@/aus/" turns into dir_ + "/aus/".
        for (auto at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
            expected.replace(at, 1, dir_);
        EXPECT_EQ(boxes, expected.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{expected});
        if (!expected.empty()) {
            // The box came while the window was open and after the save, as the stored separator
            // shows.
            EXPECT_TRUE(openWhileShown) << "before the window closes";
            EXPECT_EQ(savedSeparator, f.Trennzeichen.Text()) << "after saving";
        }
        // The next cycles say nothing more.
        boxes.clear();
        // Two more cycles, with the record file present, must neither repeat the message nor end
        // the program.
        FireTimer(f.Timer1);
        FireTimer(f.Timer1);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_FALSE(app_->Terminated());
    }
}

} // namespace
} // namespace shelltest
