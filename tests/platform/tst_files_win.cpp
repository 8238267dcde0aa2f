// The Windows side of the file services, under Wine: a file opened without sharing
// is held against every other opener (a second process too), moves never replace,
// the record-file search ignores case, and a positioned read leaves the sequential
// position alone.
#include "file_bytes.h"
#include "other_process.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using plat::TFile;

namespace {

class FilesWin : public ::testing::Test {
public:
    // A held file is tried again after pauses: passed over here unless a test counts them.
    FilesWin()
    {
        plat::SetPauseForTesting([](int) {});
    }
    ~FilesWin() override { plat::SetPauseForTesting({}); }
    std::string P(const std::string& name) const { return (root_ / name).string(); }
    void Write(const std::string& name, const std::string& content) const
    {
        testsupport::WriteBytes(root_ / name, content);
    }
    std::string Read(const std::string& name) const
    {
        return testsupport::ReadBytes(root_ / name).value_or("");
    }
    testsupport::TScratchFolder scratch_{"morvek-fileswin"};
    fs::path root_ = scratch_.path();
};

// Every service that a held file must refuse, once held by a TFile of this process
// and once by another process.
TEST_F(FilesWin, AHeldFileRefusesEveryOtherUse)
{
    struct Row {
        const char* name;
        bool (*use)(const FilesWin& t);
    };
    const Row rows[] = {
        {"open to read",
         [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::Read); }},
        {"open to create",
         [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::Create); }},
        {"create new",
         [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::CreateNew); }},
        {"delete", [](const FilesWin& t) { return plat::DeleteFile(t.P("a.txt")); }},
        {"move away", [](const FilesWin& t) { return plat::MoveFile(t.P("a.txt"), t.P("b.txt")); }},
        {"copy from",
         [](const FilesWin& t) { return plat::CopyFile(t.P("a.txt"), t.P("c.txt"), false); }},
        {"copy onto",
         [](const FilesWin& t) { return plat::CopyFile(t.P("d.txt"), t.P("a.txt"), false); }},
        {"replace from",
         [](const FilesWin& t) { return plat::ReplaceFile(t.P("a.txt"), t.P("d.txt")); }},
        {"replace onto",
         [](const FilesWin& t) { return plat::ReplaceFile(t.P("d.txt"), t.P("a.txt")); }},
    };
    for (bool otherProcess : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (otherProcess ? ", other process" : ""));
            Write("a.txt", "held");
            Write("d.txt", "other");
            {
                TFile mine;
                std::unique_ptr<testsupport::OtherProcessHolding> theirs;
                if (otherProcess)
                    theirs = std::make_unique<testsupport::OtherProcessHolding>(root_ / "a.txt");
                else
                    ASSERT_TRUE(mine.Open(P("a.txt"), TFile::Mode::Read));
                EXPECT_FALSE(row.use(*this));
            }
            EXPECT_EQ(Read("a.txt"), "held");
            EXPECT_EQ(Read("d.txt"), "other");
            EXPECT_FALSE(fs::exists(root_ / "b.txt"));
            EXPECT_FALSE(fs::exists(root_ / "c.txt"));
        }
    }
}

// The uses of a file that another program (a virus scanner, an indexer) may hold for
// a moment, with any share mode.
struct HeldUse {
    const char* name;
    bool (*use)(const FilesWin& t);
};
const HeldUse kHeldUses[] = {
    {"open to read",
     [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::Read); }},
    {"open to create",
     [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::Create); }},
    {"create new",
     [](const FilesWin& t) { return TFile().Open(t.P("a.txt"), TFile::Mode::CreateNew); }},
    {"delete", [](const FilesWin& t) { return plat::DeleteFile(t.P("a.txt")); }},
    {"move away", [](const FilesWin& t) { return plat::MoveFile(t.P("a.txt"), t.P("b.txt")); }},
    {"copy from",
     [](const FilesWin& t) { return plat::CopyFile(t.P("a.txt"), t.P("c.txt"), false); }},
    {"copy onto",
     [](const FilesWin& t) { return plat::CopyFile(t.P("d.txt"), t.P("a.txt"), false); }},
    {"replace from",
     [](const FilesWin& t) { return plat::ReplaceFile(t.P("a.txt"), t.P("d.txt")); }},
    {"replace onto",
     [](const FilesWin& t) { return plat::ReplaceFile(t.P("d.txt"), t.P("a.txt")); }},
};

const std::pair<const char*, unsigned> kShares[] = {
    {"without sharing", testsupport::kShareNone},
    {"sharing read", testsupport::kShareRead},
    {"sharing read and write", testsupport::kShareRead | testsupport::kShareWrite},
    {"sharing read, write and delete",
     testsupport::kShareRead | testsupport::kShareWrite | testsupport::kShareDelete},
    {"sharing delete", testsupport::kShareDelete},
};

// Held for a moment: the use is tried again after 25 ms, 50 ms, ... (through the
// clock's seam, where the holder lets go at the third pause) and then goes through.
// A use the share mode allows goes through at once.
TEST_F(FilesWin, AMomentsHoldIsWaitedFor)
{
    for (const auto& [shareName, share] : kShares) {
        for (const HeldUse& row : kHeldUses) {
            SCOPED_TRACE(std::string(row.name) + ", " + shareName);
            Write("a.txt", "held");
            Write("d.txt", "other");
            std::vector<int> pauses;
            {
                testsupport::OtherProcessHolding holder(root_ / "a.txt", share);
                plat::SetPauseForTesting([&](int ms) {
                    pauses.push_back(ms);
                    if (pauses.size() == 3) holder.Release();
                });
                EXPECT_TRUE(row.use(*this));
                plat::SetPauseForTesting([](int) {});
            }
            EXPECT_LE(pauses.size(), 3u);
            if (share == testsupport::kShareNone) {
                EXPECT_EQ(pauses.size(), 3u);
            }
            const std::vector<int> growing = {25, 50, 75};
            EXPECT_EQ(pauses,
                      std::vector<int>(growing.begin(),
                                       growing.begin() + std::min<std::size_t>(pauses.size(), 3)));
            for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
                fs::remove(root_ / name);
        }
    }
}

// Held for longer: ten tries again, 25 ms to 250 ms apart (about 1.4 s), then the use
// fails as it did at once before; an open says that a holder made it fail, which a
// missing file does not.
TEST_F(FilesWin, AHoldThatLastsFailsAfterTenTries)
{
    std::vector<int> expected;
    for (int n = 1; n <= 10; ++n)
        expected.push_back(25 * n);
    for (const HeldUse& row : kHeldUses) {
        SCOPED_TRACE(row.name);
        Write("a.txt", "held");
        Write("d.txt", "other");
        std::vector<int> pauses;
        {
            testsupport::OtherProcessHolding holder(root_ / "a.txt");
            plat::SetPauseForTesting([&](int ms) { pauses.push_back(ms); });
            EXPECT_FALSE(row.use(*this));
            plat::SetPauseForTesting([](int) {});
        }
        EXPECT_EQ(pauses, expected);
        EXPECT_EQ(Read("a.txt"), "held");
        EXPECT_EQ(Read("d.txt"), "other");
    }
    TFile file;
    {
        testsupport::OtherProcessHolding holder(root_ / "a.txt", testsupport::kShareRead |
                                                                     testsupport::kShareWrite |
                                                                     testsupport::kShareDelete);
        EXPECT_FALSE(file.Open(P("a.txt"), TFile::Mode::Read));
        EXPECT_TRUE(file.HeldByOther());
    }
    std::vector<int> pauses;
    plat::SetPauseForTesting([&](int ms) { pauses.push_back(ms); });
    EXPECT_FALSE(file.Open(P("fehlt.txt"), TFile::Mode::Read));
    EXPECT_FALSE(file.HeldByOther());
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(file.Open(P("a.txt"), TFile::Mode::Read));
}

TEST_F(FilesWin, MovesNeverReplaceAndReplaceDoes)
{
    Write("a.txt", "new");
    Write("b.txt", "old");
    EXPECT_FALSE(plat::MoveFile(P("a.txt"), P("b.txt")));
    EXPECT_EQ(Read("b.txt"), "old");
    EXPECT_TRUE(plat::ReplaceFile(P("a.txt"), P("b.txt")));
    EXPECT_EQ(Read("b.txt"), "new");
    EXPECT_FALSE(fs::exists(root_ / "a.txt"));
    fs::create_directory(root_ / "folder");
    Write("c.txt", "x");
    EXPECT_FALSE(plat::ReplaceFile(P("c.txt"), P("folder")));
    EXPECT_TRUE(plat::CopyFile(P("c.txt"), P("b.txt"), false));
    EXPECT_FALSE(plat::CopyFile(P("c.txt"), P("b.txt"), true));
    EXPECT_EQ(Read("b.txt"), "x");
    // No scratch copy is left beside the target.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_))
        ++entries;
    EXPECT_EQ(entries, 3); // b.txt, c.txt, folder
    // FlushFileBuffers of a file another program wrote; a folder or nothing fails.
    EXPECT_TRUE(plat::MakeDurable(P("b.txt")));
    EXPECT_EQ(Read("b.txt"), "x");
    EXPECT_FALSE(plat::MakeDurable(P("folder")));
    EXPECT_FALSE(plat::MakeDurable(P("missing.txt")));
    EXPECT_TRUE(plat::MoveFile(P("c.txt"), P("d.txt"), plat::MoveSync::Lazy));
    EXPECT_FALSE(plat::MoveFile(P("d.txt"), P("b.txt"), plat::MoveSync::Lazy));
}

TEST_F(FilesWin, SearchIgnoresCaseAndSkipsFolders)
{
    fs::create_directory(root_ / "~Ordner.txt");
    Write("~DATEN.TXT", "x");
    Write("~daten.txt.alt", "y");
    AnsiString name;
    ASSERT_TRUE(plat::FindFirstMatch(P("~*.txt"), name));
    EXPECT_EQ(name, "~DATEN.TXT");
    EXPECT_FALSE(plat::FindFirstMatch(P("~*.csv"), name));
}

TEST_F(FilesWin, PositionedReadLeavesTheSequentialPosition)
{
    Write("a.txt", "0123456789");
    TFile file;
    ASSERT_TRUE(file.Open(P("a.txt"), TFile::Mode::Read));
    char buffer[4] = {};
    ASSERT_EQ(file.Read(buffer, 3), 3);
    ASSERT_EQ(file.ReadAt(7, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    ASSERT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "345");
    EXPECT_EQ(file.ReadAt(10, buffer, 3), 0);
}

TEST_F(FilesWin, CreateEmptiesAndCreateNewStartsAFreshFile)
{
    Write("a.txt", "old content");
    {
        TFile file;
        ASSERT_TRUE(file.Open(P("a.txt"), TFile::Mode::Create));
        EXPECT_EQ(file.Size(), 0);
        ASSERT_TRUE(file.Write("ab", 2));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Read("a.txt"), "ab");
    {
        TFile file;
        ASSERT_TRUE(file.Open(P("a.txt"), TFile::Mode::CreateNew));
        const TFile::Piece pieces[] = {{"x", 1}, {"", 0}, {"yz", 2}};
        ASSERT_TRUE(file.WritePieces(pieces, 3));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Read("a.txt"), "xyz");
    fs::create_directory(root_ / "folder");
    EXPECT_FALSE(TFile().Open(P("folder"), TFile::Mode::CreateNew));
    EXPECT_TRUE(fs::is_directory(root_ / "folder"));
}

// Names compare as Windows compares them: without regard to case, "/" as "\", "."
// and ".." resolved; when both exist, by the file they lead to.
TEST_F(FilesWin, SameFileAsWindowsCountsNames)
{
    Write("a.txt", "x");
    Write("b.txt", "y");
    fs::create_directory(root_ / "sub");
    fs::create_hard_link(root_ / "a.txt", root_ / "hart.txt");
    const std::string r = root_.string();
    const struct {
        std::string a, b;
        bool same;
        bool sameName; // SameName: one name of one folder
    } rows[] = {
        {r + "\\a.txt", r + "\\A.TXT", true, true},                // both exist
        {r + "\\fehlt.txt", r + "\\FEHLT.txt", true, true},        // neither exists
        {r + "\\sub\\..\\a.txt", r + "/a.txt", true, true},        // ".." and "/"
        {r + "\\.\\sub\\\\fehlt", r + "\\SUB\\fehlt", true, true}, // "." and a doubled "\"
        {r + "\\sub\\", r + "\\sub", true, true},                  // a closing delimiter
        {r + "\\hart.txt", r + "\\a.txt", true, false},            // a second name of the file
        {r + "\\a.txt", r + "\\b.txt", false, false},
        {r + "\\a.txt", r + "\\sub\\a.txt", false, false}, // one exists, one does not
        {r + "\\sub\\fehlt", r + "\\fehlt", false, false},
        {r + "\\a.txt", "", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a + " / " + row.b);
        EXPECT_EQ(plat::SameFile(row.a, row.b), row.same);
        EXPECT_EQ(plat::SameFile(row.b, row.a), row.same);
        EXPECT_EQ(plat::SameName(row.a, row.b), row.sameName);
        EXPECT_EQ(plat::SameName(row.b, row.a), row.sameName);
    }
}

TEST_F(FilesWin, MatchedBySearchIgnoresCaseAndFindsTheFolder)
{
    fs::create_directory(root_ / "sub");
    const std::string r = root_.string();
    const struct {
        std::string path;
        bool matched;
    } rows[] = {
        {r + "\\~neu.txt", true}, // need not exist
        {r + "/~NEU.TXT", true},  // case and delimiter as Windows counts them
        {r + "\\sub\\..\\~a.txt", true},
        {r + "\\neu.txt", false},     // the name does not match
        {r + "\\sub\\~a.txt", false}, // another folder
        {r + "\\", false},            // no name
        // Windows drops trailing dots and blanks: these name "~neu.txt".
        {r + "\\~neu.txt.", true},
        {r + "\\~neu.txt ", true},
        {r + "\\~neu.txt. .", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(plat::MatchedBySearch(r + "\\~*.txt", row.path), row.matched);
    }
}

// The reserved names lead to devices in every folder, never to a file on the disk.
TEST_F(FilesWin, DeviceNames)
{
    const std::string r = root_.string();
    const struct {
        std::string path;
        bool device;
    } rows[] = {
        {r + "\\NUL", true},       {r + "\\nul", true},   {r + "\\COM1", true},
        {r + "\\CON", true},       {"NUL", true},          {r + "\\a.txt", false},
        {r + "\\NULL", false},     {r + "\\COMX", false}, {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plat::IsDeviceName(row.path), row.device) << row.path;
}

// A move onto another volume: a copy beside the target renamed onto it, then the
// source deleted - each a step a crash may end the process before - and nothing
// beside the target left.
std::vector<std::string> steps;
void RecordStep(const char* step, const AnsiString&)
{
    steps.push_back(step);
}

TEST_F(FilesWin, MoveOntoAnotherVolume)
{
    // Wine shows the machine's file systems under Z:; /dev/shm is another one.
    const fs::path other = "Z:\\dev\\shm";
    if (!fs::is_directory(other)) GTEST_SKIP() << "no second volume here";
    const testsupport::TScratchFolder there("morvek-volume", other);
    Write("a.txt", "records");
    const std::string target = (there.path() / "a.txt").string();
    steps.clear();
    plat::testing::SetStepHook(RecordStep);
    const bool moved = plat::MoveFile(P("a.txt"), target);
    plat::testing::SetStepHook(nullptr);
    ASSERT_TRUE(moved);
    EXPECT_EQ(steps, (std::vector<std::string>{"move", "copy", "copy-rename", "delete"}));
    EXPECT_FALSE(fs::exists(root_ / "a.txt"));
    EXPECT_EQ(testsupport::ReadBytes(target), "records");
    EXPECT_EQ(std::distance(fs::directory_iterator(there.path()), fs::directory_iterator()), 1);
    // Never replacing, across volumes too.
    Write("b.txt", "other");
    EXPECT_FALSE(plat::MoveFile(P("b.txt"), target));
    EXPECT_EQ(testsupport::ReadBytes(target), "records");
    EXPECT_TRUE(fs::exists(root_ / "b.txt"));
}

TEST_F(FilesWin, NameTakenByAnythingUnderTheName)
{
    Write("a.txt", "x");
    fs::create_directory(root_ / "sub");
    TFile held;
    ASSERT_TRUE(held.Open(P("a.txt"), TFile::Mode::Read));
    EXPECT_TRUE(plat::NameTaken(P("a.txt"))); // held without sharing
    EXPECT_TRUE(plat::NameTaken(P("A.TXT")));
    EXPECT_TRUE(plat::NameTaken(P("sub")));
    EXPECT_FALSE(plat::NameTaken(P("b.txt")));
    EXPECT_FALSE(plat::NameTaken(P("fehlt\\b.txt")));
    EXPECT_FALSE(plat::NameTaken(""));
}

} // namespace
