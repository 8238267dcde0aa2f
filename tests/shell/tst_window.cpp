// The window as defined: title, size, controls with places, captions and design
// states, tab order, tray icon and menu.
#include "shell_support.h"

namespace shelltest {
namespace {

using Window = ShellTest;

// One row of the expected layout: the control, its defined left, top, width and height relative to
// its parent, the caption or nullptr where none is compared, and whether it should be on screen.
struct Placed {
    TControl* control;
    int left, top, width, height;
    const char16_t* text;
    bool visible = true;
};

TEST_F(Window, ControlsStandWhereTheDefinitionPutsThem)
{
    // A full store changes no caption or place.
    std::string full;
    // Seeds every value line of the Startwerte key from the full fixture, so any value the load
    // applies is present while places and captions are checked.
    for (const std::string& line : ValueLines(Fixture("shell/full.reg"), kStartwerte))
        full += line + "\n";
    SeedStartwerte(full);
    TForm15& f = Build();
    EXPECT_EQ(f.Caption(), u"Morvek Dateien");
    EXPECT_EQ(f.Name(), u"Form15");
    EXPECT_EQ(f.ClientWidth(), 485);
    EXPECT_EQ(f.ClientHeight(), 450);
    // Rows for controls inside Panel2 and Panel1 are relative to that panel: Lockup at 9,2 lies
    // inside Panel2 at 8,136, which the parent checks below confirm.
    const std::vector<Placed> table = {
        {&f.Label1, 8, 12, 109, 13, u"Datei mit Pfad in Morvek:"},
        {&f.Source_Datei, 8, 26, 353, 21, nullptr},
        {&f.Label2, 8, 53, 72, 13, u"Ausgabe-Pfad:"},
        {&f.Ausgabepfad, 8, 66, 353, 21, nullptr},
        {&f.Label3, 8, 93, 78, 13, u"Sicherungspfad:"},
        {&f.Sicherungspfad, 8, 109, 353, 21, nullptr},
        {&f.Panel2, 8, 136, 362, 110, nullptr},
        {&f.Lockup, 9, 2, 137, 17, u"Lockup-Datei übertragen"},
        {&f.Label8, 9, 27, 116, 13, u"Dateipfad Lockup-Datei:"},
        {&f.Lockup_Datei, 8, 43, 345, 21, nullptr},
        {&f.Label7, 8, 69, 124, 13, u"Gerätepfad Lockup-Datei:"},
        {&f.Lockup_Geraet, 9, 85, 345, 21, nullptr},
        {&f.Label4, 8, 252, 52, 13, u"CSV-Datei:"},
        {&f.CSV_Datei, 8, 267, 353, 21, nullptr},
        {&f.Label5, 8, 292, 65, 13, u"Export-Datei:"},
        {&f.Export_Datei, 8, 307, 353, 21, nullptr},
        {&f.Panel1, 8, 334, 201, 86, nullptr},
        {&f.Trennzeichen, 16, 7, 33, 21, nullptr},
        {&f.Label6, 55, 11, 64, 13, u"Trennzeichen"},
        {&f.Anfuehrzeichen, 16, 34, 137, 17, u"Mit Anführungszeichen"},
        {&f.Nur_Geraet, 16, 57, 137, 17, u"Nur Gerät auslesen"},
        {&f.Modus, 224, 331, 146, 89, nullptr},
        {&f.Button3, 384, 24, 75, 25, u"OK"},
        {&f.Button4, 384, 55, 75, 25, u"Beenden"},
        {&f.Button1, 384, 86, 75, 25, u"Button1", false},
        {&f.Button2, 384, 117, 75, 27, u"Button2", false},
    };
    FirstSecond();
    for (const Placed& p : table) {
        SCOPED_TRACE(ToUtf8(p.control->Name));
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        // A caption that needs more room with the font at hand widens its control.
        if (dynamic_cast<TLabel*>(p.control) || dynamic_cast<TCheckBox*>(p.control)) {
            EXPECT_GE(p.control->Width(), p.width);
        } else {
            EXPECT_EQ(p.control->Width(), p.width);
        }
        EXPECT_EQ(p.control->Height(), p.height);
        if (p.text) {
            EXPECT_EQ(TextOf(*p.control), p.text);
        }
        // Button1 and Button2 carry visible = false: they exist in the table with their places but
        // must not be on screen.
        EXPECT_EQ(OnScreen(*p.control), p.visible);
    }
    for (TControl* inPanel : std::initializer_list<TControl*>{&f.Lockup, &f.Label8, &f.Lockup_Datei,
                                                              &f.Label7, &f.Lockup_Geraet})
        EXPECT_EQ(inPanel->Parent(), &f.Panel2);
    for (TControl* inPanel : std::initializer_list<TControl*>{&f.Trennzeichen, &f.Label6,
                                                              &f.Anfuehrzeichen, &f.Nur_Geraet})
        EXPECT_EQ(inPanel->Parent(), &f.Panel1);
    EXPECT_EQ(f.Modus.ItemCount(), 3);
}

TEST_F(Window, DesignStatesBeforeTheLoad)
{
    // A missing library ends the construction before the load: the design states stay.
    fs::remove(dir_ + "/Gelmar.dll");
    TForm15& f = Build();
    EXPECT_EQ(f.Trennzeichen.Text(), u";");
    EXPECT_FALSE(f.Anfuehrzeichen.Checked());
    EXPECT_TRUE(f.Nur_Geraet.Checked());
    EXPECT_FALSE(f.Nur_Geraet.Enabled());
    EXPECT_FALSE(f.Lockup.Checked());
    EXPECT_EQ(f.Modus.ItemIndex(), 0);
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(f.Timer1.Interval(), 10000);
}

TEST_F(Window, TabOrderFollowsTheDefinition)
{
    TForm15& f = Build();
    // TabChain gives the defined order including disabled and hidden-by-rule controls, not the
    // on-screen order: Button3 follows Ausgabepfad before Sicherungspfad, and Lockup_Geraet comes
    // before Lockup_Datei.
    EXPECT_EQ(TabChain(f),
              (std::vector<String>{u"Source_Datei", u"Ausgabepfad", u"Button3", u"Sicherungspfad",
                                   u"CSV_Datei", u"Export_Datei", u"Button4", u"Trennzeichen",
                                   u"Anfuehrzeichen", u"Nur_Geraet", u"Modus", u"Lockup",
                                   u"Lockup_Geraet", u"Lockup_Datei"}));
}

TEST_F(Window, TrayIconAnimatesTwoImagesAndOffersTheMenu)
{
    TForm15& f = Build();
    EXPECT_TRUE(f.TrayIcon1.Visible());
    EXPECT_TRUE(f.TrayIcon1.Animate());
    EXPECT_EQ(f.TrayIcon1.Hint(), app_->Title());
    EXPECT_EQ(f.TrayIcon1.PopupMenu(), &f.PopupMenu1);
    ASSERT_EQ(f.PopupMenu1.Items().size(), 2u);
    EXPECT_EQ(f.PopupMenu1.Items()[0]->Caption(), u"Einstellungen");
    EXPECT_EQ(f.PopupMenu1.Items()[1]->Caption(), u"Beenden");
    ASSERT_EQ(f.ImageList1.Count(), 2);
    // Band colours: yellow, then orange; both carry blue marks.
    const std::uint32_t bands[] = {0xFFF5D21Eu, 0xFFF28C1Eu};
    for (int i = 0; i < 2; ++i) {
        const TPixelImage& image = f.ImageList1[i];
        EXPECT_EQ(image.Width, 32);
        EXPECT_EQ(image.Height, 32);
        const auto& px = image.Pixels;
        EXPECT_NE(std::find(px.begin(), px.end(), bands[i]), px.end());
        EXPECT_NE(std::find(px.begin(), px.end(), 0xFF1E4FD8u), px.end());
        EXPECT_EQ(px[0], 0u) << "outside the band the image is transparent";
    }
}

// Opening the tray menu brings the application to the foreground first, in every
// state of the window: shown for the first second, hidden between cycles, open as
// the settings window.
enum class Shown { FirstSecond, Hidden, SettingsWindow };
struct ForegroundCase {
    const char* name;
    Shown shown;
};
void PrintTo(const ForegroundCase& c, std::ostream* os)
{
    *os << c.name;
}

// The foreground hook's lambda captures locals of the test by reference, so it is cleared before
// the base teardown destroys the window.
class TrayMenu : public ShellTest, public ::testing::WithParamInterface<ForegroundCase> {
protected:
    void TearDown() override
    {
        SetForegroundHook({});
        ShellTest::TearDown();
    }
};

TEST_P(TrayMenu, OpensAfterTheApplicationCameToTheForeground)
{
    TForm15& f = Build();
    std::vector<bool> menuOpenWhenForward;
    // Records, each time the application is brought forward, whether the menu was already open;
    // the expected record is a single false.
    SetForegroundHook([&] { menuOpenWhenForward.push_back(MenuOpen(f.PopupMenu1)); });
    bool menuOpened = false;
    const auto openMenu = [&] {
        OpenTrayMenu(f.TrayIcon1);
        menuOpened = MenuOpen(f.PopupMenu1);
        CloseMenu(f.PopupMenu1);
    };
    FirstSecond();
    switch (GetParam().shown) {
    case Shown::FirstSecond:
        openMenu();
        break;
    // FirstTick hides the window between cycles, which the assertion confirms before the menu is
    // opened.
    case Shown::Hidden:
        FirstTick();
        ASSERT_FALSE(f.Showing());
        openMenu();
        break;
    // Choose on Einstellungen1 runs the settings window modally; Soon opens the tray menu while it
    // is open, then presses Button4 so that Choose returns.
    case Shown::SettingsWindow:
        FirstTick();
        Soon([&] {
            openMenu();
            Press(f.Button4);
        });
        Choose(f.Einstellungen1);
        break;
    }
    EXPECT_EQ(menuOpenWhenForward, std::vector<bool>{false}) << "once, before the menu opened";
    EXPECT_TRUE(menuOpened);
}

// Each instance is named after its case's name field, matching PrintTo.
INSTANTIATE_TEST_SUITE_P(Cases, TrayMenu,
                         ::testing::Values(ForegroundCase{"FirstSecond", Shown::FirstSecond},
                                           ForegroundCase{"Hidden", Shown::Hidden},
                                           ForegroundCase{"SettingsWindow", Shown::SettingsWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shelltest
