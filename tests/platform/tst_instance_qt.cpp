/*
 * Tests the POSIX single-instance pieces, with XDG_RUNTIME_DIR pointed at a fresh scratch folder
 * per test. TrustedFolder accepts the user's own 0700 folder, or creates an absent one as 0700. In
 * each other case shown it refuses with a reason naming the path and leaves the entry untouched.
 * TSingleInstance::Acquire reports First, AnotherRuns or Refused. The fixture's TearDown unsets
 * the variable after each test.
 */
#include "platform/instance/instance.h"
#include "platform/instance/instance_lock_posix.h"
#include "scratch_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Start = plat::TSingleInstance::Start;

// A fresh scratch folder for the duration of a test.
class TempFolder : public ::testing::Test {
protected:
    // Tests set the variable with setenv; unsetting it keeps it from reaching later tests in the
    // same process.
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    const testsupport::TScratchFolder scratch_{"morvek-instance"};
    // Declared after scratch_, so it is initialised from a folder that already exists; swapping
    // the two members would read scratch_ before it is constructed.
    const std::string dir_ = scratch_.path().string();
};

using SingleInstance = TempFolder;
using RuntimeFolder = TempFolder;

unsigned Mode(const std::string& path)
{
    struct stat st {};
    // Masks with 07777 so setuid, setgid and sticky bits count too; lstat reads a link's own mode,
    // not its target's; 0 when nothing is there.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What stands where the runtime folder belongs, and whether it is trusted. Anything
// but the user's own folder closed to others is refused, and left as it is.
TEST_F(RuntimeFolder, OnlyTheUsersOwnClosedFolderIsTrusted)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> make; // nullptr: nothing there
        const char* refusal;                          // part of the reason; nullptr: trusted
        bool needsRoot = false;
    } rows[] = {
        {"absent: made 0700", nullptr, nullptr},
        {"own folder 0700",
         [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0700);
         },
         nullptr},
        {"own folder 0755",
         [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0755);
         },
         "zugänglich (Rechte 0755"},
        {"own folder 0777",
         [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
         },
         "zugänglich (Rechte 0777"},
        {"own folder 0710",
         [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0710);
         },
         "zugänglich (Rechte 0710"},
        {"link to an own folder 0700",
         [this](const std::string& p) {
             fs::create_directory(dir_ + "/echt");
             ::chmod((dir_ + "/echt").c_str(), 0700);
             fs::create_directory_symlink(dir_ + "/echt", p);
         },
         "symbolischer Verweis"},
        {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, "kein Ordner"},
        {"another user's folder 0700",
         [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0700);
             // Giving the folder away to 65534 needs root, hence needsRoot on this row.
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         "anderen Benutzer (Nummer 65534)", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without root the row is reported and passed over rather than failed.
        if (row.needsRoot && ::geteuid() != 0) {
            std::printf("skipped (needs root to give a folder away): %s\n", row.name);
            continue;
        }
        const std::string path = dir_ + "/morvek-csv-test";
        // Every row reuses one path, so whatever the previous row left there is removed first.
        fs::remove_all(path);
        if (row.make) row.make(path);
        // Type and mode are taken before the check so a refusal can be shown to change neither.
        const auto kind = fs::symlink_status(path).type();
        const unsigned mode = Mode(path);
        std::string error;
        const bool trusted = plat::posix::TrustedFolder(path, error);
        if (!row.refusal) {
            EXPECT_TRUE(trusted) << error;
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(path)));
            // For the absent row this shows the folder was created with exactly 0700.
            EXPECT_EQ(Mode(path), 0700u);
            continue;
        }
        EXPECT_FALSE(trusted);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(row.refusal), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(path).type(), kind) << "left as it is";
        EXPECT_EQ(Mode(path), mode);
    }
    std::string error;
    // The parent "fehlt" does not exist, so the folder cannot be made and is refused.
    EXPECT_FALSE(plat::posix::TrustedFolder(dir_ + "/fehlt/morvek-csv", error));
    EXPECT_NE(error.find("kann nicht angelegt werden"), std::string::npos) << error;
}

TEST_F(SingleInstance, ALaterStartHandsOverToTheFirst)
{
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    int argc = 1;
    char name[] = "tst";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    int activations = 0;
    {
        plat::TSingleInstance first;
        // The first start must listen, so its callback is the one a later start triggers.
        ASSERT_EQ(first.Acquire([&] { ++activations; }), Start::First);

        plat::TSingleInstance second;
        EXPECT_EQ(second.Acquire([] { FAIL() << "a later start must not listen"; }),
                  Start::AnotherRuns);
        QElapsedTimer waited;
        waited.start();
        // Activation is delivered through the event loop; events are pumped until it arrives or 5
        // s pass.
        while (activations == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        EXPECT_EQ(activations, 1);
    }
    // Once the first instance is gone, the next start is the first again.
    plat::TSingleInstance again;
    EXPECT_EQ(again.Acquire({}), Start::First);
}

// A runtime folder open to others: no lock, no socket in it, and the reason to say.
TEST_F(SingleInstance, AnUntrustedRuntimeFolderRefusesTheStart)
{
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    const std::string folder = dir_ + "/morvek-csv";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    int argc = 1;
    char name[] = "tst";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    plat::TSingleInstance instance;
    EXPECT_EQ(instance.Acquire([] {}), Start::Refused);
    EXPECT_NE(instance.Problem().find(folder), std::string::npos) << instance.Problem();
    // An empty folder shows that neither a lock nor a socket was made before the refusal.
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
