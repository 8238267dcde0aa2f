// The main window's settings: the load at start with its write-backs, and the save
// of "OK".
#include "shell_support.h"

namespace shelltest {
namespace {

using Settings = ShellStoreFileTest;

// With no store at all, the start writes InstallDir as an empty text plus the four switch and mode
// values in their design states. It also empties every text control, shows no box and starts the
// timer at one second.
TEST_F(Settings, FirstStartOnAnEmptyStoreWritesTheFiveDefaultsAndEmptiesEveryText)
{
    TForm15& f = Build();
    EXPECT_EQ(Startwerte(), (std::vector<std::string>{
                                R"("InstallDir"="")", R"("Anfuehrzeichen"=dword:00000000)",
                                R"("Nur_Geraet"=dword:00000001)", R"("Lockup"=dword:00000000)",
                                R"("Modus"=dword:00000000)"}));
    ExpectDesignStates(f);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(app_->Terminated());
    EXPECT_TRUE(TimerCounting(f.Timer1));
    EXPECT_EQ(f.Timer1.Interval(), 1000);
}

// Every value of full.reg lands in its control. Because none is missing, nothing is written back
// and the store stays byte for byte the same.
TEST_F(Settings, EveryValueReachesItsControl)
{
    Seed(Fixture("shell/full.reg"));
    TForm15& f = Build();
    EXPECT_EQ(f.InstallDir, u"/opt/morvek");
    EXPECT_EQ(f.Verzeichnis, u"/daten");
    EXPECT_EQ(f.Source_Datei.Text(), u"\\Daten\\~Inventur.txt");
    EXPECT_EQ(f.CSV_Datei.Text(), u"/daten/stamm.csv");
    EXPECT_EQ(f.Ausgabepfad.Text(), u"/daten/ausgabe/");
    EXPECT_EQ(f.Sicherungspfad.Text(), u"/daten/sicherung/");
    EXPECT_EQ(f.Export_Datei.Text(), u"/daten/export.csv");
    EXPECT_EQ(f.Trennzeichen.Text(), u",");
    EXPECT_TRUE(f.Anfuehrzeichen.Checked());
    EXPECT_FALSE(f.Nur_Geraet.Checked());
    EXPECT_TRUE(f.Lockup.Checked());
    EXPECT_EQ(f.Modus.ItemIndex(), 2);
    EXPECT_EQ(f.Lockup_Datei.Text(), u"/daten/Lockup.txt");
    EXPECT_EQ(f.Lockup_Geraet.Text(), u"\\Daten\\Lockup.txt");
    EXPECT_EQ(Store(), Fixture("shell/full.reg")) << "a full store is only read";
}

// The key exists but holds no values. No text is written back, so the separator control stays
// empty instead of taking a default.
TEST_F(Settings, KeyPresentButValuesMissingEmptiesTheSeparatorAndWritesNoText)
{
    Seed(Fixture("shell/key_only.reg"));
    TForm15& f = Build();
    EXPECT_EQ(f.Trennzeichen.Text(), u"");
    // Only the switches and the mode are written back, each with its design state.
    EXPECT_EQ(Startwerte(), (std::vector<std::string>{R"("Anfuehrzeichen"=dword:00000000)",
                                                      R"("Nur_Geraet"=dword:00000001)",
                                                      R"("Lockup"=dword:00000000)",
                                                      R"("Modus"=dword:00000000)"}));
}

// "Modus" as stored, the item index after the load, and what "OK" writes back.
struct ModusCase {
    const char* name;
    const char* stored;
    int index;
    const char* saved;
};
// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const ModusCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModusLoad : public ShellStoreFileTest, public ::testing::WithParamInterface<ModusCase> {};

// The stored mode is clamped to the combo's range: above 2 becomes 2, below -1 becomes -1 (no item
// selected), and a text instead of a dword reads as 0. OK then saves the clamped index, with -1
// stored as ffffffff.
TEST_P(ModusLoad, ItemIndexIsClampedAndSavedClamped)
{
    const ModusCase c = GetParam();
    // A store holding only Modus, so that each case varies that one value.
    Seed(std::string("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") + kStartwerte +
         "]\n\"Modus\"=" + c.stored + "\n\n");
    TForm15& f = Build();
    EXPECT_EQ(f.Modus.ItemIndex(), c.index);
    Press(f.Button3);
    const auto lines = Startwerte();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("\"Modus\"=") + c.saved),
              lines.end())
        << Store();
}

// Seven becomes 2, and MinusFive (fffffffb, that is -5) becomes -1. The text "2" is the wrong type
// and gives 0 despite its digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModusLoad,
    ::testing::Values(ModusCase{"One", "dword:00000001", 1, "dword:00000001"},
                      ModusCase{"Seven", "dword:00000007", 2, "dword:00000002"},
                      ModusCase{"MinusFive", "dword:fffffffb", -1, "dword:ffffffff"},
                      ModusCase{"MinusOne", "dword:ffffffff", -1, "dword:ffffffff"},
                      ModusCase{"Text", "\"2\"", 0, "dword:00000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// odd_values holds Modus in a wrong type and Nur_Geraet as 5. At start only the unreadable mode is
// overwritten, with 0. The 5 reads as checked and stays as it is until OK saves the box as 1.
TEST_F(Settings, MistypedModeIsOverwrittenAtStartAndNonZeroSwitchIsSavedAsOne)
{
    Seed(Fixture("shell/odd_values.reg"));
    TForm15& f = Build();
    EXPECT_TRUE(f.Nur_Geraet.Checked());
    EXPECT_EQ(f.Modus.ItemIndex(), 0);
    auto lines = Startwerte();
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"("Modus"=dword:00000000)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"("Nur_Geraet"=dword:00000005)"), lines.end())
        << "a readable value is not written at start";
    Press(f.Button3);
    lines = Startwerte();
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"("Nur_Geraet"=dword:00000001)"), lines.end());
}

// OK writes twelve values in a fixed order, each taken from its control, including edits that were
// never saved.
TEST_F(Settings, OkSavesTheTwelveValuesInItsOrder)
{
    Seed(Fixture("shell/full.reg"));
    TForm15& f = Build();
    f.Trennzeichen.SetText(u"|");
    f.Source_Datei.SetText(u"\\Gerät\\~ä.txt");
    // The store loses every value after the load, so each save appends its value
    // and the file shows the order of the saves.
    Seed(Fixture("shell/key_only.reg"));
    Press(f.Button3);
    // In the file the backslashes appear doubled, as the syntax escapes them; the non-ASCII text
    // appears as is.
    EXPECT_EQ(Startwerte(),
              (std::vector<std::string>{
                  R"("Export_Datei"="/daten/export.csv")", R"("Morvek_Datei"="\\Gerät\\~ä.txt")",
                  R"("Pfad"="/daten/ausgabe/")", R"("Sicherungspfad"="/daten/sicherung/")",
                  R"("CSV_Datei"="/daten/stamm.csv")", R"("LockupDatei"="/daten/Lockup.txt")",
                  R"("Lockup_Geraet"="\\Daten\\Lockup.txt")", R"("Trennzeichen"="|")",
                  R"("Anfuehrzeichen"=dword:00000001)", R"("Nur_Geraet"=dword:00000000)",
                  R"("Lockup"=dword:00000001)", R"("Modus"=dword:00000002)"}));
}

// Missing library files: the messages, and nothing read or written.
struct MissingCase {
    const char* name;
    bool communication;
    bool gelmar;
    std::vector<std::string> messages;
};
void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingLibrary : public ShellStoreFileTest,
                       public ::testing::WithParamInterface<MissingCase> {};

// When a library file is missing, the start shows one box and ends before touching the store.
// Nothing is loaded or written back, and the timer never starts.
TEST_P(MissingLibrary, ShowsOneMessageAndEndsWithoutTouchingTheSettings)
{
    const MissingCase c = GetParam();
    // Removing a file from the scratch folder is what makes that library count as missing.
    if (!c.communication) fs::remove(dir_ + "/Communication.dll");
    if (!c.gelmar) fs::remove(dir_ + "/Gelmar.dll");
    Seed(Fixture("shell/key_only.reg"));
    TForm15& f = Build();
    EXPECT_EQ(boxes, c.messages);
    EXPECT_TRUE(app_->Terminated());
    EXPECT_EQ(Store(), Fixture("shell/key_only.reg")) << "nothing written";
    // The separator keeps the window's design text ";", which loading the key-only store would
    // have replaced with an empty one.
    EXPECT_EQ(f.Trennzeichen.Text(), u";") << "nothing read";
    EXPECT_FALSE(TimerCounting(f.Timer1));
    // Run returns at once because the application is already terminated, and the window never
    // shows.
    app_->Run(); // returns at once
    EXPECT_FALSE(f.Showing());
}

// When both files are missing, only Communication.dll is named: its check comes first and ends the
// start.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingLibrary,
    ::testing::Values(MissingCase{"NoCommunication", false, true, {"Communication.dll fehlt!"}},
                      MissingCase{"NoGelmar", true, false, {"Gelmar.dll fehlt!"}},
                      MissingCase{"Neither", false, false, {"Communication.dll fehlt!"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A store file that cannot be read: the program starts with the design states, says
// so in a box at start and at "OK" (a desktop user never sees standard error), and
// neither the start, nor "OK", nor the close writes the file.
struct DamagedCase {
    const char* name;
    // Builds the damaged bytes when the case runs.
    std::string (*bytes)();
};
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedStore : public ShellStoreFileTest,
                     public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStore, StartsWithTheDesignStatesAndNeverWritesTheFile)
{
    const std::string bytes = GetParam().bytes();
    Seed(bytes);
    // The store prints one warning to standard error. Capturing it keeps the warning out of the
    // test output, and it is discarded afterwards.
    testing::internal::CaptureStderr(); // the store's one warning
    TForm15& f = Build();
    ExpectDesignStates(f);
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both byte strings, which
    // reach more than 5 MB.
    EXPECT_TRUE(StoreBytes() == bytes) << "the start writes nothing";
    FirstSecond();
    f.Source_Datei.SetText(u"\\neu.txt");
    Press(f.Button3); // saves and closes, which saves the placement
    testing::internal::GetCapturedStderr();
    ExpectUnwritableStoreBoxes(1, "ist unbrauchbar");
    EXPECT_TRUE(StoreBytes() == bytes) << "neither OK nor the close writes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(
        DamagedCase{"Garbage", [] { return std::string("Einstellungen\n\"Pfad\"=\n"); }},
        DamagedCase{"CutInsideAValue",
                    [] {
                        const std::string full = Fixture("shell/full.reg");
                        // Cut just before the output folder's text, which leaves the Pfad value's
                        // quote open.
                        return full.substr(0, full.find("/daten/ausgabe"));
                    }},
        DamagedCase{"Binary",
                    [] {
                        std::string bytes;
                        // 4096 bytes that vary with i, each kept to eight bits by the char cast.
                        for (int i = 0; i < 4096; ++i)
                            bytes += static_cast<char>((i * 7919) >> 3);
                        return bytes;
                    }},
        DamagedCase{"Utf16CutInsideACharacter",
                    [] {
                        // The byte order mark FF FE comes first, then each byte followed by a zero
                        // byte, which is UTF-16LE for ASCII text. The trailing single "x" leaves
                        // an odd byte count, half a character.
                        std::string bytes = "\xFF\xFE";
                        for (char c : Fixture("shell/full.reg"))
                            bytes += std::string{c, '\0'};
                        return bytes + "x";
                    }},
        DamagedCase{"GarbageLineOf5MB",
                    [] { return Fixture("shell/full.reg") + std::string(5 << 20, 'x') + "\n"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The registry editor's export placed as the store (UTF-16LE, byte order mark, CR LF,
// as `regedit /E` and `reg export` write it): read as it stands, and "OK" writes the
// same form.
TEST_F(Settings, TheRegistryEditorsExportIsTheStore)
{
    // The same widening as above, with a CR inserted before each LF so that the lines end in CR
    // LF.
    std::string bytes = "\xFF\xFE";
    for (char c : Fixture("shell/full.reg")) {
        if (c == '\n') bytes += std::string("\r\0", 2);
        bytes += std::string{c, '\0'};
    }
    Seed(bytes);
    TForm15& f = Build();
    EXPECT_EQ(f.CSV_Datei.Text(), u"/daten/stamm.csv");
    EXPECT_EQ(f.Trennzeichen.Text(), u",");
    EXPECT_EQ(f.Modus.ItemIndex(), 2);
    EXPECT_FALSE(f.Nur_Geraet.Checked());
    EXPECT_TRUE(StoreBytes() == bytes) << "a full store is only read";
    FirstSecond();
    f.CSV_Datei.SetText(u"/daten/Stammdaten März.csv");
    Press(f.Button3);
    // (The word on the merge settings, whose folders do not exist here, may come.)
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("Einstellungsdatei"), std::string::npos) << box;
    // The save keeps the form: the byte order mark, then "W", the first letter of the header, in
    // UTF-16LE.
    EXPECT_EQ(StoreBytes().substr(0, 4), std::string("\xFF\xFEW\0", 4));
    const auto lines = Startwerte();
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"("CSV_Datei"="/daten/Stammdaten März.csv")"),
              lines.end());
}

// A store file cut after a complete line: what it holds is read, and the values
// written back at start only add to it.
TEST_F(Settings, StoreCutAfterACompleteLineIsReadAsFarAsItGoes)
{
    const std::string full = Fixture("shell/full.reg");
    // Cut at the start of the Sicherungspfad line, so every line before it is complete.
    const std::string cut = full.substr(0, full.find("\"Sicherungspfad\""));
    Seed(cut);
    TForm15& f = Build();
    EXPECT_EQ(f.Source_Datei.Text(), u"\\Daten\\~Inventur.txt");
    EXPECT_EQ(f.CSV_Datei.Text(), u"/daten/stamm.csv");
    EXPECT_EQ(f.Ausgabepfad.Text(), u"/daten/ausgabe/");
    EXPECT_EQ(f.Sicherungspfad.Text(), u"");
    // Nur_Geraet is missing from the cut store, so it takes its design state, checked.
    EXPECT_TRUE(f.Nur_Geraet.Checked());
    const auto before = ValueLines(cut, kStartwerte);
    const auto after = Startwerte();
    ASSERT_GE(after.size(), before.size());
    // The lines of the cut file come first and unchanged; the write-back only appends the values
    // that were missing.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

// A folder named Gelmar.dll fails the library check. The start ends before the store file is ever
// created.
TEST_F(Settings, ALibraryFolderInsteadOfAFileCountsAsMissing)
{
    fs::remove(dir_ + "/Gelmar.dll");
    fs::create_directory(dir_ + "/Gelmar.dll");
    Build();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Gelmar.dll fehlt!"}));
    EXPECT_FALSE(fs::exists(store_));
}

// The enabling rules at start: stored switches and the enabled state of each control.
struct RuleCase {
    const char* name;
    const char* nurGeraet;
    const char* lockup;
};
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnablingAtStart : public ShellStoreFileTest,
                        public ::testing::WithParamInterface<RuleCase> {};

TEST_P(EnablingAtStart, FollowsTheLoadedSwitches)
{
    const RuleCase c = GetParam();
    Seed(std::string("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") + kStartwerte +
         "]\n\"Nur_Geraet\"=dword:" + c.nurGeraet + "\n\"Lockup\"=dword:" + c.lockup + "\n\n");
    TForm15& f = Build();
    // Any non-zero dword counts as on, as the 00000007 case shows.
    const bool deviceOnly = std::string(c.nurGeraet) != "00000000";
    const bool lockup = std::string(c.lockup) != "00000000";
    // The eight merge controls are enabled exactly when device-only is off.
    for (TControl* ctl :
         std::initializer_list<TControl*>{&f.Anfuehrzeichen, &f.Modus, &f.Trennzeichen, &f.Label6,
                                          &f.Label5, &f.Label4, &f.CSV_Datei, &f.Export_Datei})
        EXPECT_EQ(ctl->Enabled(), !deviceOnly) << ToUtf8(ctl->Name);
    // The four Lockup controls follow the Lockup switch.
    for (TControl* ctl :
         std::initializer_list<TControl*>{&f.Lockup_Datei, &f.Lockup_Geraet, &f.Label8, &f.Label7})
        EXPECT_EQ(ctl->Enabled(), lockup) << ToUtf8(ctl->Name);
    EXPECT_FALSE(f.Nur_Geraet.Enabled()) << "nothing enables the device-only box";
    // These stay enabled whatever the switches say.
    for (TControl* ctl : std::initializer_list<TControl*>{
             &f.Source_Datei, &f.Ausgabepfad, &f.Sicherungspfad, &f.Lockup, &f.Button3, &f.Button4})
        EXPECT_TRUE(ctl->Enabled()) << ToUtf8(ctl->Name);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnablingAtStart,
                         ::testing::Values(RuleCase{"Merge_NoLockup", "00000000", "00000000"},
                                           RuleCase{"DeviceOnly_Lockup", "00000001", "00000001"},
                                           RuleCase{"Merge_Lockup", "00000000", "00000001"},
                                           RuleCase{"DeviceOnlySeven_NoLockup", "00000007",
                                                    "00000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty store starts with Lockup off. The first press turns it on and enables its four
// controls, and the second turns it off and disables them again.
TEST_F(Settings, ClickingLockupAppliesItsRuleBothWays)
{
    TForm15& f = Build();
    Press(f.Lockup);
    EXPECT_TRUE(f.Lockup.Checked());
    for (TControl* ctl :
         std::initializer_list<TControl*>{&f.Lockup_Datei, &f.Lockup_Geraet, &f.Label8, &f.Label7})
        EXPECT_TRUE(ctl->Enabled()) << ToUtf8(ctl->Name);
    Press(f.Lockup);
    for (TControl* ctl :
         std::initializer_list<TControl*>{&f.Lockup_Datei, &f.Lockup_Geraet, &f.Label8, &f.Label7})
        EXPECT_FALSE(ctl->Enabled()) << ToUtf8(ctl->Name);
}

TEST_F(Settings, DeviceOnlyRuleEnablesAndDisablesTheEight)
{
    TForm15& f = Build();           // device-only on: the eight are disabled
    f.Nur_Geraet.SetChecked(false); // fires Nur_GeraetClick
    // Unchecking device-only enables the merge controls. Checking it again disables them, labels
    // included.
    EXPECT_TRUE(f.Export_Datei.Enabled());
    EXPECT_TRUE(f.Modus.Enabled());
    f.Nur_Geraet.SetChecked(true);
    EXPECT_FALSE(f.Export_Datei.Enabled());
    EXPECT_FALSE(f.Label4.Enabled());
}

} // namespace
} // namespace shelltest
