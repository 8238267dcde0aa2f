// The start when it cannot go through as usual: the tray menu while the library
// check's box is open, and something other than a store file in the store's place.
#include "shell_support.h"

#include <memory>

#include <sys/stat.h>

namespace shelltest {
namespace {

// Which library file is missing, and the box that says so.
struct Missing {
    const char* name;
    bool communication;
    bool gelmar;
    std::vector<std::string> messages;
};
void PrintTo(const Missing& c, std::ostream* os)
{
    *os << c.name;
}

// The tray icon is there from the first construction step on, and the library
// check's box runs a loop in which its menu works. Chosen while the box is open,
// "Einstellungen" shows nothing (the window is half built, with no store to save
// to) and "Beenden" starts no timer; once the box is acknowledged the program ends
// and runs no cycle.
class MenuDuringTheLibraryCheck : public ShellStoreFileTest,
                                  public ::testing::WithParamInterface<Missing> {};

TEST_P(MenuDuringTheLibraryCheck, DoesNothingAndTheProgramEndsWithoutACycle)
{
    const Missing c = GetParam();
    if (!c.communication) fs::remove(dir_ + "/Communication.dll");
    if (!c.gelmar) fs::remove(dir_ + "/Gelmar.dll");
    // Drops what the test schedules, should it not have run when the test ends.
    const auto pending = std::make_shared<bool>(true);
    bool ranInTheBox = false;
    answers.push_back([&] {
        // The window is not known by name yet (the entry gets its reference once the
        // construction has returned): the user reaches it through the tray icon.
        ASSERT_EQ(TrayIconsNow().size(), 1u);
        const auto& items = TrayIconsNow()[0]->PopupMenu()->Items();
        ASSERT_EQ(items.size(), 2u);
        ranInTheBox = true;
        // Should the settings window open after all, the tray's "Beenden" ends it.
        Soon([pending, &items] {
            if (*pending) Choose(*items[1]);
        });
        Choose(*items[0]); // "Einstellungen"
        Choose(*items[1]); // "Beenden"
    });
    TForm15& f = Build();
    ASSERT_TRUE(ranInTheBox);
    EXPECT_EQ(boxes, c.messages);
    EXPECT_FALSE(f.Constructed());
    EXPECT_TRUE(app_->Terminated());
    EXPECT_FALSE(TimerCounting(f.Timer1)) << "no timer started";
    FireTimer(f.Timer1);
    EXPECT_EQ(library.countCalls, 0) << "no cycle";
    EXPECT_FALSE(fs::exists(store_)) << "nothing read or written";
    app_->Run(); // returns at once
    EXPECT_FALSE(f.Showing());
    *pending = false;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuDuringTheLibraryCheck,
    ::testing::Values(Missing{"NoCommunication", false, true, {"Communication.dll fehlt!"}},
                      Missing{"NoGelmar", true, false, {"Gelmar.dll fehlt!"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Something other than a store file in its place: the start is not held up, the
// window starts with the design states, and neither "OK" nor the close writes. An
// alarm ends the test program should the start hang (a FIFO read waits for good).
// A link to /dev/zero is a case of the store's own tests, which read it in a child
// with a memory limit.
struct SpecialCase {
    const char* name;
    void (*make)(const std::string& path);
};
void PrintTo(const SpecialCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpecialStore : public ShellStoreFileTest,
                     public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialStore, StartsWithTheDesignStatesAndLeavesItAsItWas)
{
    fs::create_directories(fs::path(store_).parent_path());
    GetParam().make(store_);
    const fs::file_type kind = fs::symlink_status(store_).type();
    const auto size = kind == fs::file_type::regular ? fs::file_size(store_) : 0;
    testing::internal::CaptureStderr(); // the store's one warning
    ::alarm(60);
    TForm15& f = Build();
    ExpectDesignStates(f);
    FirstSecond();
    f.Source_Datei.SetText(u"\\neu.txt");
    Press(f.Button3); // saves and closes, which saves the placement
    ::alarm(0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(fs::symlink_status(store_).type(), kind);
    if (kind == fs::file_type::regular) {
        EXPECT_EQ(fs::file_size(store_), size);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(store_).parent_path()))
        EXPECT_EQ(entry.path(), fs::path(store_)) << "nothing beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialStore,
    ::testing::Values(
        SpecialCase{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        SpecialCase{"Folder", [](const std::string& p) { fs::create_directory(p); }},
        SpecialCase{"ValidButOver16MiB",
                    [](const std::string& p) {
                        std::ofstream(p, std::ios::binary)
                            << Fixture("shell/full.reg") << "[HKEY_CURRENT_USER\\Software\\Gross]\n"
                            << "\"Gross\"=\"" << std::string(17 << 20, 'g') << "\"\n";
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shelltest
