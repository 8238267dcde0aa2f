// The UI classes' own rules, on plain forms.
#include "shell_support.h"

#include <stdexcept>

namespace shelltest {
namespace {

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetMessageBoxHook([this](const String& text) { boxes.push_back(ToUtf8(text)); });
    }
    // The hook lambda captures this, so it is cleared here; otherwise a later box would be
    // appended to the vector of a fixture that no longer exists.
    void TearDown() override { plat::SetMessageBoxHook({}); }
    TApplication app;
    std::vector<std::string> boxes;
};

TEST_F(Controls, CheckBoxFiresItsClickOnlyForAChangedState)
{
    TForm form;
    TCheckBox box(&form);
    int clicks = 0;
    box.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &box);
        ++clicks;
    };
    // A new box starts unchecked, so setting false is no change and fires nothing; the second
    // SetChecked(true) likewise leaves the count at 1.
    box.SetChecked(false);
    EXPECT_EQ(clicks, 0);
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    Press(box); // the user's click changes the state and fires once
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
    // A disabled box ignores the user's press: neither the state nor the count changes.
    box.SetEnabled(false);
    Press(box);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, RadioGroupClampsItsItemIndex)
{
    TForm form;
    TRadioGroup group(&form);
    group.SetItems({u"a", u"b", u"c"});
    // Each pair is {given, held} for three items: anything past the last index clamps to 2 (7 and
    // 3 give 2), anything below -1 becomes -1, meaning no selection (-5 gives -1).
    const std::pair<int, int> cases[] = {{1, 1},   {7, 2}, {3, 2}, {-5, -1},
                                         {-1, -1}, {0, 0}, {2, 2}};
    for (auto [given, held] : cases) {
        group.SetItemIndex(given);
        EXPECT_EQ(group.ItemIndex(), held) << given;
    }
}

TEST_F(Controls, TimerCountsOnlyWhileEnabled)
{
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    // Counting needs both Enabled and a non-zero interval: with interval 0 the enabled timer stops
    // counting, yet FireTimer still runs OnTimer directly, giving one tick.
    EXPECT_TRUE(TimerCounting(timer)) << "a new timer is enabled";
    timer.SetEnabled(false);
    EXPECT_FALSE(TimerCounting(timer));
    timer.SetInterval(250);
    EXPECT_FALSE(TimerCounting(timer));
    timer.SetEnabled(true);
    EXPECT_TRUE(TimerCounting(timer));
    timer.SetInterval(0);
    EXPECT_FALSE(TimerCounting(timer));
    FireTimer(timer);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Controls, TimerTicksThroughTheMessageLoop)
{
    TTimer timer;
    int ticks = 0;
    // A 1 ms interval lets the ticks come at once; Terminate on the third tick makes Run return,
    // so the count is exactly 3.
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 3) app.Terminate();
    };
    app.Run(); // no main form: the loop runs until the third tick ends it
    EXPECT_EQ(ticks, 3);
}

TEST_F(Controls, AnExceptionOutOfAnEventIsShownAndTheProgramGoesOn)
{
    TForm form;
    TButton button(&form);
    // Both throws are caught at the event's dispatch and shown as a box: the platform Exception
    // with its message, the std::runtime_error with empty text; the application is not terminated.
    button.OnClick = [](TObject*) { throw Exception(u"Fehler im Ereignis"); };
    Press(button);
    TMenuItem item;
    item.OnClick = [](TObject*) { throw std::runtime_error("not a platform exception"); };
    Choose(item);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Fehler im Ereignis", ""}));
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Controls, ShowModalOfAVisibleFormRaises)
{
    TForm form;
    form.Show();
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

TEST_F(Controls, CloseWhileModalEndsOnlyTheModalShow)
{
    TForm form;
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool&) { ++queries; };
    // Soon runs the lambda from inside the modal loop; Close there only ends the modal show with
    // mrCancel, and OnCloseQuery runs once after Close has returned.
    Soon([&] {
        form.Close();
        EXPECT_EQ(queries, 0) << "the close query runs as the modal show ends";
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(form.Showing());
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Controls, CloseQueryCanKeepAModalFormOpen)
{
    TForm form;
    int queries = 0;
    // The first query refuses (queries becomes 1, not above 1) and the second allows, so the
    // nested Soon finds the form still showing and closes it again.
    form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    Soon([&] {
        form.Close();
        Soon([&] {
            EXPECT_TRUE(form.Showing());
            form.Close();
        });
    });
    form.ShowModal();
    EXPECT_EQ(queries, 2);
}

TEST_F(Controls, EscapeAndEnterCloseNothing)
{
    TForm form;
    TButton ok(&form);
    int presses = 0;
    ok.OnClick = [&](TObject*) { ++presses; };
    form.Show();
    for (Key key : {Key::Escape, Key::Return, Key::Enter})
        PressKey(form, key);
    EXPECT_TRUE(form.Showing());
    EXPECT_EQ(presses, 0);
}

TEST(Title, ProgramFileNameUpToTheFirstDotWithTheRestInLowerCase)
{
    // Up to the first dot, first character kept and the rest lowered: "MORVEK.CSV.EXE" gives
    // "Morvek", a name without a dot keeps its full length, non-ASCII letters are lowered too, and
    // a leading dot leaves an empty title.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"morvek-csv", u"morvek-csv"},
        {u"MORVEK.CSV.EXE", u"Morvek"},
        {u"Projekt1.exe", u"Projekt1"},
        {u"ÜBERSICHT", u"Übersicht"},
        {u".hidden", u""},
    };
    for (auto [file, title] : cases)
        EXPECT_EQ(plat::ui::TitleFromFileName(file), title) << ToUtf8(file);
}

} // namespace
} // namespace shelltest
