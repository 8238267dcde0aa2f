// What the window is on Windows beyond its table: the frame's styles, the font, the
// placement as the outer frame, the session's end from the system, the real message
// box, and the tray icon coming back after the taskbar is re-created.
#include "platform/ui/win/ui_win.h"
#include "registry/Formposreg.h"
#include "shell_support.h"

namespace shelltest {
namespace {

using WindowWin = ShellTest;

HWND Hwnd(const TControl& control)
{
    return control.Impl().hwnd;
}

TEST_F(WindowWin, FrameWithTheHelpIconOnlyButtonFaceAndTahomaEightPoint)
{
    TForm15& f = Build();
    const LONG style = ::GetWindowLongW(Hwnd(f), GWL_STYLE);
    const LONG ex = ::GetWindowLongW(Hwnd(f), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_THICKFRAME) << "sizeable";
    EXPECT_FALSE(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(ex & WS_EX_CONTEXTHELP);
    EXPECT_EQ(::GetClassLongPtrW(Hwnd(f), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    // Every control in Tahoma, height -11 at 96 dpi.
    ASSERT_EQ(plat::win::DpiOf(Hwnd(f)), 96);
    for (const TControl* c : std::initializer_list<const TControl*>{
             &f, &f.Label1, &f.Source_Datei, &f.Lockup, &f.Button3, &f.Modus}) {
        SCOPED_TRACE(ToUtf8(c->Name));
        auto font = reinterpret_cast<HFONT>(::SendMessageW(Hwnd(*c), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW lf{};
        ASSERT_TRUE(::GetObjectW(font, sizeof lf, &lf));
        EXPECT_EQ(lf.lfHeight, -11);
        EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
    }
    // No button is the default one.
    for (const TButton* b : {&f.Button3, &f.Button4})
        EXPECT_EQ(::GetWindowLongW(Hwnd(*b), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(WindowWin, ThePlacementIsTheOuterFrameAndComesBackTheSame)
{
    TForm15& f = Build();
    f.SetLeft(40);
    f.SetTop(30);
    f.SetWidth(520);
    f.SetHeight(500);
    RECT frame{};
    ::GetWindowRect(Hwnd(f), &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(frame.right - frame.left, 520);
    EXPECT_EQ(frame.bottom - frame.top, 500);
    EXPECT_LT(f.ClientWidth(), f.Width()) << "the frame is outside the client area";
    ASSERT_TRUE(f.FormPosReg->SaveFormPos(kFormsPfad, f));
    const std::pair<const char16_t*, int> stored[] = {
        {u"Left", 40}, {u"Top", 30}, {u"Width", 520}, {u"Height", 500}};
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(FromUtf8(kForm15Key), false));
    for (auto [name, value] : stored)
        EXPECT_EQ(reg.ReadInteger(name), value) << ToUtf8(name);
    // A second window restores the same frame from it.
    TForm second;
    second.TComponent::Name = u"Form15";
    ASSERT_TRUE(f.FormPosReg->LoadFormPos(kFormsPfad, second));
    RECT restored{};
    ::GetWindowRect(Hwnd(second), &restored);
    EXPECT_TRUE(::EqualRect(&frame, &restored));
}

// The system's end of the session, with the window hidden between cycles and with
// the settings window open.
TEST_F(WindowWin, TheSystemsSessionEndSavesThePlacementBeforeItsMessageReturns)
{
    for (const bool settingsOpen : {false, true}) {
        SCOPED_TRACE(settingsOpen ? "settings window open" : "hidden between cycles");
        TearDown();
        SetUp();
        TForm15& f = Build();
        FirstSecond();
        FirstTick();
        HWND app = plat::win::AppWindow();
        bool savedWhenReturned = false;
        auto endSession = [&] {
            EXPECT_TRUE(::SendMessageW(app, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
            ::SendMessageW(app, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            savedWhenReturned = PlacementSaved(); // the system may end the process now
        };
        if (settingsOpen) {
            Soon(endSession);
            Choose(f.Einstellungen1);
        } else {
            endSession();
        }
        EXPECT_TRUE(savedWhenReturned);
        EXPECT_TRUE(app_->SessionEnded());
        EXPECT_TRUE(app_->Terminated());
        EXPECT_FALSE(f.Showing());
    }
}

// The box as the user meets it: titled with the application's title, owned by the
// main window while it is shown, answered by its OK button's command.
TEST_F(WindowWin, TheMessageBoxIsTitledAndModalToTheShownMainWindow)
{
    plat::SetMessageBoxHook({});
    app_->Initialize();
    TForm15& f = Build();
    FirstSecond();
    String title, text;
    HWND owner = nullptr;
    Soon([&] {
        HWND box = ::FindWindowW(L"#32770", plat::win::Wide(app_->Title()).c_str());
        ASSERT_NE(box, nullptr);
        title = plat::win::WindowText(box);
        text = plat::win::WindowText(::GetDlgItem(box, 0xFFFF));
        owner = ::GetWindow(box, GW_OWNER);
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ShowMessage(u"Gelmar.dll fehlt!");
    EXPECT_EQ(title, app_->Title());
    EXPECT_EQ(text, u"Gelmar.dll fehlt!");
    EXPECT_EQ(owner, Hwnd(f));
}

// Every caption fits its label or check box: the design width with the real Tahoma,
// wider where the face at hand is wider (Wine's is). A check box's text starts
// after its box, about 17 pixels in.
TEST_F(WindowWin, EveryCaptionFitsItsControl)
{
    TForm15& f = Build();
    HDC dc = ::GetDC(Hwnd(f));
    ::SelectObject(dc, plat::win::FormFont(96));
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ASSERT_EQ(std::wstring(face), L"Tahoma") << "the face the system chose for Tahoma";
    const std::pair<const TControl*, int> captions[] = {
        {&f.Label1, 0},  {&f.Label2, 0},          {&f.Label3, 0},      {&f.Label4, 0},
        {&f.Label5, 0},  {&f.Label6, 0},          {&f.Label7, 0},      {&f.Label8, 0},
        {&f.Lockup, 17}, {&f.Anfuehrzeichen, 17}, {&f.Nur_Geraet, 17},
    };
    for (auto [control, indent] : captions) {
        const std::wstring text = plat::win::Wide(TextOf(*control));
        SIZE size{};
        ASSERT_TRUE(
            ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
        EXPECT_LE(size.cx + indent, control->Width()) << ToUtf8(control->Name);
    }
    ::ReleaseDC(Hwnd(f), dc);
}

// Tab moves through the window as a dialog does, in the defined order, past what
// takes no focus: the invisible buttons, the labels and every disabled control
// (Nur_Geraet always; by the enabling rules the rest of their groups).
TEST_F(WindowWin, TabMovesTheFocusInTheDefinedOrderPastDisabledControls)
{
    struct Case {
        const char* name;
        const char* store; // the switches, in the syntax of a registry export
        std::vector<const char16_t*> order;
    };
    const Case cases[] = {
        {"fresh store: device only, no Lockup",
         "",
         {u"Ausgabepfad", u"Button3", u"Sicherungspfad", u"Button4", u"Lockup", u"Source_Datei"}},
        {"merge and Lockup on",
         "\"Nur_Geraet\"=dword:00000000\n\"Lockup\"=dword:00000001\n",
         {u"Ausgabepfad", u"Button3", u"Sicherungspfad", u"CSV_Datei", u"Export_Datei", u"Button4",
          u"Trennzeichen", u"Anfuehrzeichen", u"Modus", u"Lockup", u"Lockup_Geraet",
          u"Lockup_Datei", u"Source_Datei"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (*c.store) SeedStartwerte(c.store);
        TForm15& f = Build();
        FirstSecond();
        ASSERT_EQ(::GetFocus(), Hwnd(f.Source_Datei)) << "the first of the tab order";
        std::vector<String> reached;
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 1);
            ::PostMessageW(::GetFocus(), WM_KEYUP, VK_TAB, 1 | (3u << 30));
            app_->ProcessMessages();
            // The focus is on the control's window or, in the radio group, a button.
            HWND focus = ::GetFocus();
            auto* impl = focus ? reinterpret_cast<plat::ui::detail::ControlImpl*>(
                                     ::GetWindowLongPtrW(focus, GWLP_USERDATA))
                               : nullptr;
            reached.push_back(impl && impl->owner ? impl->owner->Name : u"?");
        }
        EXPECT_EQ(reached, std::vector<String>(c.order.begin(), c.order.end()));
    }
}

// The shell forgets every icon when it restarts; "TaskbarCreated" brings ours back.
TEST_F(WindowWin, TheTrayIconComesBackWhenTheTaskbarIsRecreated)
{
    TForm15& f = Build();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = plat::win::AppWindow();
    data.uID = f.TrayIcon1.Impl().id;
    data.uFlags = NIF_TIP;
    if (!::Shell_NotifyIconW(NIM_MODIFY, &data))
        GTEST_SKIP() << "no notification area on this desktop";
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data)); // as a restarting shell does
    EXPECT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &data));
    ::SendMessageW(plat::win::AppWindow(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(::Shell_NotifyIconW(NIM_MODIFY, &data));
}

} // namespace
} // namespace shelltest
