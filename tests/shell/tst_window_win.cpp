// What the window is on Windows beyond its table: the frame's styles, the font, the
// places and captions at the system's dpi, the placement as the outer frame, the
// session's end from the system, the real message box, and the tray icon coming back
// after the taskbar is re-created.
#include "platform/ui/win/ui_win.h"
#include "registry/Formposreg.h"
#include "shell_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

// ---- The window at the system's dpi ----
// These run at the dpi of the run's prefix (96) and, through tests/e2e/windows_dpi.sh,
// once more at 120 and at 144 dpi (125 % and 150 %); MORVEK_EXPECT_DPI then says which
// dpi the prefix has.

// The window's dpi, which must be the one the run set.
int SystemDpi(const TForm& form)
{
    const int dpi = plat::win::DpiOf(Hwnd(form));
    if (const char* expected = std::getenv("MORVEK_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected)) << "the dpi of the prefix";
    }
    return dpi;
}

TEXTMETRICW FontMetrics(HWND window, int dpi)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, plat::win::FormFont(dpi));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return metrics;
}

// Every control of a container, inner ones too.
void EveryControl(const TWinControl& container, std::vector<const TControl*>& all)
{
    for (const TControl* c : container.Controls()) {
        all.push_back(c);
        if (auto* inner = dynamic_cast<const TWinControl*>(c)) EveryControl(*inner, all);
    }
}

// The place of a control's window in its parent's client area, in pixels.
RECT PixelPlace(HWND hwnd)
{
    RECT rc{};
    ::GetWindowRect(hwnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Places scale from the definition: left edges, and every place of what has no
// caption, are the defined ones times dpi / 96. A label or check box is as wide as
// defined or wider, and as high as the font's cell where that is more than the
// scaled height; it then grows upwards from its scaled bottom edge, so that it never
// reaches into the edit box below it. Nothing reaches out of its panel.
TEST_F(WindowWin, PlacesScaleFromTheDefinitionAtTheSystemsDpi)
{
    TForm15& f = Build();
    FirstSecond();
    const int dpi = SystemDpi(f);
    const auto scale = [dpi](int value) { return ::MulDiv(value, dpi, 96); };
    const TEXTMETRICW font = FontMetrics(Hwnd(f), dpi);
    RECT client{};
    ::GetClientRect(Hwnd(f), &client);
    EXPECT_EQ(client.right, scale(485));
    EXPECT_EQ(client.bottom, scale(450));
    std::vector<const TControl*> all;
    EveryControl(f, all);
    for (const TControl* c : all) {
        SCOPED_TRACE(ToUtf8(c->Name));
        const auto& design = c->Impl();
        const RECT place = PixelPlace(Hwnd(*c));
        EXPECT_EQ(place.left, scale(design.left));
        const bool caption = dynamic_cast<const TLabel*>(c) || dynamic_cast<const TCheckBox*>(c);
        if (!caption) {
            EXPECT_EQ(place.top, scale(design.top));
            EXPECT_EQ(place.right - place.left, scale(design.width));
            EXPECT_EQ(place.bottom - place.top, scale(design.height));
            continue;
        }
        EXPECT_GE(place.right - place.left, scale(design.width));
        const int height = std::max<int>(scale(design.height), font.tmHeight);
        EXPECT_EQ(place.bottom - place.top, height);
        if (height > scale(design.height)) {
            EXPECT_EQ(place.bottom, scale(design.top + design.height));
        } else {
            EXPECT_EQ(place.top, scale(design.top));
        }
        RECT parent{};
        ::GetClientRect(::GetParent(Hwnd(*c)), &parent);
        EXPECT_LE(place.right, parent.right) << "inside its panel or the window";
    }
}

// A 32-bit top-down bitmap that a window paints its client area into.
class Capture {
public:
    Capture(int width, int height) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = ::CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const std::uint32_t*>(bits);
        old_ = ::SelectObject(dc_, bitmap_);
    }
    ~Capture()
    {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // What the window paints, from the bitmap's top left corner on.
    bool Of(HWND hwnd)
    {
        const bool painted = bits_ && ::PrintWindow(hwnd, dc_, PW_CLIENTONLY);
        ::GdiFlush();
        return painted;
    }
    std::uint32_t Pixel(int x, int y) const
    {
        return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)] &
               0xFFFFFF;
    }
    // The smallest rectangle around every pixel that stands clearly apart from the
    // background (the colour of the bottom right corner): the caption's letters and
    // a check box's or radio button's glyph. Empty (right 0) without any.
    RECT Ink() const
    {
        const std::uint32_t background = Pixel(width_ - 1, height_ - 1);
        RECT ink{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (Distance(Pixel(x, y), background) > 96) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        return ink;
    }

private:
    static int Distance(std::uint32_t a, std::uint32_t b)
    {
        int sum = 0;
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                            static_cast<int>((b >> shift) & 0xFF));
        return sum;
    }
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    const std::uint32_t* bits_ = nullptr;
};

// Every caption fits its control as the control paints it, not only by the measured
// extent (at 120 dpi Wine draws Tahoma up to 3 pixels wider than it measures): a
// twin of the control (its class, styles, state, font and caption) has room to spare
// on the right and below (and above, since a check box or radio button centres its
// caption), and every pixel of the twin's caption lies where the control is; the
// control itself paints the same pixels there. Labels greyed and not, check boxes
// checked and not, the radio group's buttons.
TEST_F(WindowWin, EveryCaptionFitsItsControlAsPaintedAtTheSystemsDpi)
{
    struct Case {
        const char* name;
        const char* store;
    };
    const Case cases[] = {
        {"fresh store: device only, no Lockup", ""},
        {"merge and Lockup on", "\"Nur_Geraet\"=dword:00000000\n\"Lockup\"=dword:00000001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (*c.store) SeedStartwerte(c.store);
        TForm15& f = Build();
        FirstSecond();
        const int dpi = SystemDpi(f);
        std::vector<std::pair<std::string, HWND>> captions;
        for (const TControl* control : std::initializer_list<const TControl*>{
                 &f.Label1, &f.Label2, &f.Label3, &f.Label4, &f.Label5, &f.Label6, &f.Label7,
                 &f.Label8, &f.Lockup, &f.Anfuehrzeichen, &f.Nur_Geraet})
            captions.emplace_back(ToUtf8(control->Name), Hwnd(*control));
        for (HWND item : f.Modus.Impl().parts)
            captions.emplace_back("Modus: " + ToUtf8(plat::win::WindowText(item)), item);

        // The twins' window: never shown; its children paint all the same.
        HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1000, 400, nullptr,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        for (const auto& [name, hwnd] : captions) {
            SCOPED_TRACE(name);
            RECT client{};
            ::GetClientRect(hwnd, &client);
            const int width = client.right, height = client.bottom;
            wchar_t cls[32] = {};
            ::GetClassNameW(hwnd, cls, 32);
            const int above = std::wstring(cls) == L"Button" ? height : 0;
            const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
            // The control's twin in a place of the given size, painted.
            const auto paintTwin = [&](Capture& capture, int twinWidth, int twinHeight) {
                HWND twin = ::CreateWindowExW(
                    0, cls, plat::win::Wide(plat::win::WindowText(hwnd)).c_str(),
                    (style & ~static_cast<DWORD>(WS_GROUP | WS_TABSTOP)) | WS_CHILD | WS_VISIBLE, 0,
                    0, twinWidth, twinHeight, host, nullptr, ::GetModuleHandleW(nullptr), nullptr);
                if (!twin) return false;
                ::SendMessageW(twin, WM_SETFONT, ::SendMessageW(hwnd, WM_GETFONT, 0, 0), FALSE);
                if (above)
                    ::SendMessageW(twin, BM_SETCHECK, ::SendMessageW(hwnd, BM_GETCHECK, 0, 0), 0);
                const bool painted = capture.Of(twin);
                ::DestroyWindow(twin);
                return painted;
            };
            // Twice as wide, as high: the last letter; the control paints the same.
            Capture own(width, height), wide(2 * width, height);
            ASSERT_TRUE(own.Of(hwnd));
            ASSERT_TRUE(paintTwin(wide, 2 * width, height));
            const RECT inkWide = wide.Ink();
            ASSERT_GT(inkWide.right, 0) << "the twin paints its caption";
            EXPECT_LE(inkWide.right, width) << "the last letter, at dpi " << dpi;
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differing += own.Pixel(x, y) != wide.Pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels where the control paints otherwise than its twin";
            // Twice as high again (and as high above): the tops and the descenders.
            Capture tall(width, above + 2 * height);
            ASSERT_TRUE(paintTwin(tall, width, above + 2 * height));
            const RECT inkTall = tall.Ink();
            EXPECT_GE(inkTall.top, above) << "the tops of the letters, at dpi " << dpi;
            EXPECT_LE(inkTall.bottom, above + height) << "the descenders, at dpi " << dpi;
        }
        ::DestroyWindow(host);
    }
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
