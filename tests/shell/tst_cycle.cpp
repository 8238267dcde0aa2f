// The cycle and the commands: first second, settings window, tray menu, closing,
// exceptions out of a cycle, cycles that would overlap, the end of the session.
#include "shell_support.h"

#include "shell/MessageBoxHost.h"

#include <csignal>

namespace shelltest {
namespace {

using Cycle = ShellTest;

const String kTransferFailed = u"Fehler bei der Übertragung";

TEST_F(Cycle, FirstTickHidesTheWindowRunsACycleAndSetsTenSeconds)
{
    TForm15& f = Build();
    FirstSecond();
    EXPECT_TRUE(f.Showing());
    FirstTick();
    EXPECT_FALSE(f.Showing());
    EXPECT_FALSE(Erster_Tick);
    EXPECT_EQ(library.countCalls, 1);
    EXPECT_EQ(f.Timer1.Interval(), 10000);
    EXPECT_TRUE(TimerCounting(f.Timer1));
    FireTimer(f.Timer1);
    EXPECT_EQ(library.countCalls, 2);
    EXPECT_FALSE(app_->Terminated());
}

// The ten seconds count from the end of the previous cycle, to the millisecond: the
// timer is stopped while the cycle runs, starts anew when it ends, and is precise
// (a coarse one may fire 5 % off, aligned to whole seconds).
TEST_F(Cycle, TheNextTickComesTenSecondsAfterTheCycleEndedOnAPreciseTimer)
{
    TForm15& f = Build();
    EXPECT_TRUE(TimerPrecise(f.Timer1));
    EXPECT_EQ(f.Timer1.Interval(), 1000);
    FirstSecond();
    bool countingDuringTheCycle = true;
    library.onCount = [&] {
        countingDuringTheCycle = TimerCounting(f.Timer1);
        return 0;
    };
    FirstTick();
    EXPECT_FALSE(countingDuringTheCycle);
    EXPECT_TRUE(TimerCounting(f.Timer1));
    EXPECT_EQ(f.Timer1.Interval(), 10000);
    EXPECT_TRUE(TimerPrecise(f.Timer1));
}

TEST_F(Cycle, TheTimerDrivesTheCycleThroughTheMessageLoop)
{
    TForm15& f = Build();
    f.Timer1.SetInterval(1); // instead of the first second
    library.onCount = [&] {
        f.Close(); // as a fatal error of the merge does
        return 0;
    };
    app_->Run(); // shows the window; the tick closes it and the loop ends
    EXPECT_EQ(library.countCalls, 1);
    EXPECT_TRUE(app_->Terminated());
    EXPECT_TRUE(PlacementSaved());
}

// How the window is left, and what has happened then.
enum class Where { FirstSecond, SettingsWindow, HiddenBetweenCycles };
enum class How { Ok, Beenden, TrayBeenden };
struct CloseCase {
    const char* name;
    Where where;
    How how;
    bool ends;
    bool settingsSaved;
};
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class Closing : public ShellTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    void Leave(How how)
    {
        TForm15& f = *form_;
        switch (how) {
        case How::Ok:
            Press(f.Button3);
            break;
        case How::Beenden:
            Press(f.Button4);
            break;
        case How::TrayBeenden:
            Choose(f.Beenden1);
            break;
        }
    }
};

TEST_P(Closing, EndsTheProgramOrOnlyTheSettingsWindow)
{
    const CloseCase c = GetParam();
    TForm15& f = Build();
    f.Source_Datei.SetText(u"\\neu.txt");
    // Folders the transfer can use: "OK" has nothing to say about them.
    f.Ausgabepfad.SetText(FromUtf8(dir_ + "/"));
    f.Sicherungspfad.SetText(FromUtf8(dir_ + "/"));
    bool ran = false;
    switch (c.where) {
    case Where::FirstSecond:
        Soon([&] {
            Leave(c.how);
            ran = true;
        });
        app_->Run(); // shows the window; returns when the program is asked to end
        break;
    case Where::SettingsWindow:
        FirstSecond();
        FirstTick();
        Soon([&] {
            EXPECT_TRUE(f.Showing());
            EXPECT_TRUE(f.Modal());
            EXPECT_FALSE(TimerCounting(f.Timer1));
            Leave(c.how);
            ran = true;
        });
        Choose(f.Einstellungen1); // returns once the settings window has been closed
        break;
    case Where::HiddenBetweenCycles:
        FirstSecond();
        FirstTick();
        Leave(c.how);
        ran = true;
        break;
    }
    ASSERT_TRUE(ran);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(app_->Terminated(), c.ends);
    if (!c.ends) {
        EXPECT_FALSE(f.Showing()) << "the settings window is hidden";
    }
    EXPECT_TRUE(PlacementSaved());
    const bool saved = StoredText(kStartwerte, u"Morvek_Datei") == u"\\neu.txt";
    EXPECT_EQ(saved, c.settingsSaved);
    EXPECT_EQ(f.Source_Datei.Text(), u"\\neu.txt") << "nothing is reset";
    if (!c.ends) {
        EXPECT_TRUE(TimerCounting(f.Timer1));
        EXPECT_EQ(f.Timer1.Interval(), 10000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Closing,
    ::testing::Values(
        CloseCase{"FirstSecond_Ok", Where::FirstSecond, How::Ok, true, true},
        CloseCase{"FirstSecond_Beenden", Where::FirstSecond, How::Beenden, true, false},
        CloseCase{"SettingsWindow_Ok", Where::SettingsWindow, How::Ok, false, true},
        CloseCase{"SettingsWindow_Beenden", Where::SettingsWindow, How::Beenden, false, false},
        CloseCase{"SettingsWindow_TrayBeenden", Where::SettingsWindow, How::TrayBeenden, false,
                  false},
        CloseCase{"HiddenBetweenCycles_TrayBeenden", Where::HiddenBetweenCycles, How::TrayBeenden,
                  true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cycle, SettingsDuringTheFirstSecondEndItAndShowTheWindowModally)
{
    TForm15& f = Build();
    FirstSecond();
    bool wasModal = false;
    Soon([&] {
        wasModal = f.Modal() && f.Showing();
        Press(f.Button4);
    });
    Choose(f.Einstellungen1);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(boxes.empty()) << "no exception box";
    EXPECT_FALSE(Erster_Tick);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(f.Timer1.Interval(), 10000);
    EXPECT_TRUE(TimerCounting(f.Timer1));
    EXPECT_FALSE(app_->Terminated());
    FireTimer(f.Timer1);
    EXPECT_EQ(library.countCalls, 1);
}

TEST_F(Cycle, SettingsChosenAgainWhileTheWindowIsOpenKeepsOneWindow)
{
    TForm15& f = Build();
    FirstSecond();
    FirstTick();
    Soon([&] {
        Choose(f.Einstellungen1);
        EXPECT_TRUE(f.Modal());
        Press(f.Button4);
    });
    Choose(f.Einstellungen1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(f.Showing());
    EXPECT_TRUE(TimerCounting(f.Timer1));
}

// What a cycle throws, and the message its exception box shows.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    std::string message;
};
void PrintTo(const ThrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExceptionOutOfACycle : public ShellTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ExceptionOutOfACycle, ShowsOneBoxAndStallsTheTimerUntilTheSettingsWindowClosed)
{
    TForm15& f = Build();
    FirstSecond();
    FirstTick();
    library.onCount = [&]() -> std::int32_t {
        GetParam().raise();
        return 0;
    };
    FireTimer(f.Timer1);
    EXPECT_EQ(boxes, std::vector<std::string>{GetParam().message});
    EXPECT_FALSE(TimerCounting(f.Timer1));
    EXPECT_FALSE(f.CycleRunning());
    EXPECT_FALSE(app_->Terminated());

    library.onCount = nullptr;
    Soon([&] { Press(f.Button4); });
    Choose(f.Einstellungen1);
    EXPECT_TRUE(TimerCounting(f.Timer1));
    FireTimer(f.Timer1);
    EXPECT_EQ(library.countCalls, 3);
    EXPECT_TRUE(TimerCounting(f.Timer1));
    EXPECT_EQ(boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionOutOfACycle,
    ::testing::Values(ThrowCase{"PlatformException",
                                [] { throw Exception(u"Zugriff verweigert: Gerät"); },
                                "Zugriff verweigert: Gerät"},
                      ThrowCase{"OtherObject", [] { throw 42; }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cycle, ATickWhileACycleWaitsInAMessageBoxStartsNoSecondCycle)
{
    TForm15& f = Build();
    FirstSecond();
    FirstTick();
    library.onCount = [] {
        ShowMessage(u"Warten");
        return 0;
    };
    answers.push_back([&] {
        EXPECT_TRUE(f.CycleRunning());
        // The tray menu works inside the box: the settings window opens and closes,
        // which starts the timer again; its tick must not start a cycle inside this one.
        Soon([&] { Press(f.Button4); });
        Choose(f.Einstellungen1);
        EXPECT_TRUE(TimerCounting(f.Timer1));
        FireTimer(f.Timer1);
        EXPECT_EQ(library.countCalls, 2);
    });
    FireTimer(f.Timer1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Warten"});
    EXPECT_EQ(library.countCalls, 2);
    EXPECT_FALSE(f.CycleRunning());
    EXPECT_TRUE(TimerCounting(f.Timer1));
}

TEST_F(Cycle, ACloseFromInsideACycleEndsTheProgramOnceTheCycleReturned)
{
    TForm15& f = Build();
    FirstSecond();
    FirstTick();
    library.onCount = [&] {
        f.Close();
        ShowMessage(u"danach"); // the cycle goes on until it returns
        return 0;
    };
    FireTimer(f.Timer1);
    EXPECT_EQ(boxes, std::vector<std::string>{"danach"});
    EXPECT_TRUE(app_->Terminated());
    EXPECT_TRUE(PlacementSaved());
    app_->Run(); // the message loop does not start again
}

TEST_F(Cycle, TheEndOfTheSessionRunsTheCloseQueryAndEnds)
{
    TForm15& f = Build();
    FirstSecond();
    FirstTick();
    Soon([&] { app_->EndSession(); });
    Choose(f.Einstellungen1); // the session ends while the settings window is open
    EXPECT_TRUE(app_->Terminated());
    EXPECT_TRUE(PlacementSaved());
    EXPECT_FALSE(f.Showing());
    FireTimer(f.Timer1);
    EXPECT_EQ(library.countCalls, 1) << "no cycle after the session's end";
}

#ifndef _WIN32
TEST_F(Cycle, SigtermCountsAsTheEndOfTheSession)
{
    app_->Initialize();
    Build();
    FirstSecond();
    Soon([] { std::raise(SIGTERM); });
    app_->Run(); // ends once the signal has been handled
    EXPECT_TRUE(app_->SessionEnded());
    EXPECT_TRUE(PlacementSaved());
}
#endif

// The transfer's failure goes to the platform's message box.
TEST(TMessageBoxHost, ShowsThePlatformMessageBox)
{
    std::vector<String> shown;
    plat::SetMessageBoxHook([&shown](const String& text) { shown.push_back(text); });
    TMessageBoxHost().Message(kTransferFailed);
    plat::SetMessageBoxHook({});
    EXPECT_EQ(shown, std::vector<String>{kTransferFailed});
}

} // namespace
} // namespace shelltest
