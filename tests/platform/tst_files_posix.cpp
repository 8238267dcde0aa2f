#include "file_bytes.h"
#include "other_process.h"
#include "platform/core/files.h"
#include "restricted_child_posix.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using plat::TFile;

namespace {

class Files : public ::testing::Test {
protected:
    void TearDown() override { plat::testing::ClearFaults(); }
    std::string Path(const std::string& name) const { return root_ + name; }
    void Write(const std::string& name, const std::string& content) const
    {
        testsupport::WriteBytes(Path(name), content);
    }
    std::string Read(const std::string& name) const
    {
        return testsupport::ReadBytes(Path(name)).value_or("");
    }
    testsupport::TScratchFolder scratch_{"morvek-files"};
    fs::path dir_ = scratch_.path();
    std::string root_ = dir_.string() + "/";
};

} // namespace

TEST_F(Files, ExistenceOfFilesAndFolders)
{
    Write("a.txt", "x");
    fs::create_directory(Path("sub"));
    fs::create_symlink(Path("a.txt"), Path("link"));
    fs::create_symlink(Path("missing"), Path("dangling"));
    EXPECT_TRUE(plat::FileExists(Path("a.txt")));
    EXPECT_TRUE(plat::FileExists(Path("link")));
    EXPECT_FALSE(plat::FileExists(Path("dangling")));
    EXPECT_FALSE(plat::FileExists(Path("sub")));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(plat::FileExists(Path("fifo"))); // opening it would block the cycle
    EXPECT_FALSE(plat::FileExists(""));
    EXPECT_TRUE(plat::DirectoryExists(Path("sub")));
    EXPECT_TRUE(plat::DirectoryExists(root_));
    EXPECT_FALSE(plat::DirectoryExists(Path("a.txt")));
    EXPECT_FALSE(plat::DirectoryExists(""));
}

TEST_F(Files, AFileOpenedWithoutSharingCannotBeOpenedAgain)
{
    Write("m.csv", "data");
    TFile first, second;
    ASSERT_TRUE(first.Open(Path("m.csv"), TFile::Mode::Read));
    EXPECT_FALSE(second.Open(Path("m.csv"), TFile::Mode::Read));
    EXPECT_FALSE(second.Open(Path("m.csv"), TFile::Mode::Create));
    EXPECT_FALSE(plat::DeleteFile(Path("m.csv")));
    EXPECT_FALSE(plat::MoveFile(Path("m.csv"), Path("n.csv")));
    first.Close();
    EXPECT_EQ(Read("m.csv"), "data");
    EXPECT_TRUE(second.Open(Path("m.csv"), TFile::Mode::Read));
}

TEST_F(Files, AnotherProgramHoldingTheFileKeepsItIntact)
{
    Write("m.csv", "data");
    Write("t.txt", "new");
    {
        testsupport::OtherProcessHolding lock(Path("m.csv"));
        TFile file;
        EXPECT_FALSE(file.Open(Path("m.csv"), TFile::Mode::Read));
        EXPECT_FALSE(file.Open(Path("m.csv"), TFile::Mode::Create));
        EXPECT_FALSE(plat::DeleteFile(Path("m.csv")));
        EXPECT_FALSE(plat::CopyFile(Path("t.txt"), Path("m.csv"), false));
        EXPECT_FALSE(plat::CopyFile(Path("m.csv"), Path("copy.csv"), false));
        EXPECT_EQ(Read("m.csv"), "data");
    }
    TFile file;
    EXPECT_TRUE(file.Open(Path("m.csv"), TFile::Mode::Read));
}

// LibreOffice holds a file it has open only by a lock file ".~lock.<name>#" beside
// it: the file counts as held, as a file a spreadsheet holds on Windows, for every
// service that a held file refuses; without the lock file everything goes through.
TEST_F(Files, ASpreadsheetsLockFileBesideItHoldsTheFile)
{
    Write("m.csv", "data");
    Write("t.txt", "new");
    Write(".~lock.m.csv#", ",Benutzer,rechner,17.12.2026 19:00,file:///home/benutzer/.config/libreoffice/4;");
    {
        TFile file;
        EXPECT_FALSE(file.Open(Path("m.csv"), TFile::Mode::Read));
        EXPECT_FALSE(file.Open(Path("m.csv"), TFile::Mode::Create));
        EXPECT_FALSE(plat::DeleteFile(Path("m.csv")));
        EXPECT_FALSE(plat::ReplaceFile(Path("t.txt"), Path("m.csv")));
        EXPECT_FALSE(plat::MoveFile(Path("m.csv"), Path("moved.csv")));
        EXPECT_FALSE(plat::CopyFile(Path("t.txt"), Path("m.csv"), false));
        EXPECT_EQ(Read("m.csv"), "data");
        // Only the file it names is held.
        EXPECT_TRUE(file.Open(Path("t.txt"), TFile::Mode::Read));
    }
    ASSERT_TRUE(plat::DeleteFile(Path(".~lock.m.csv#")));
    EXPECT_TRUE(plat::ReplaceFile(Path("t.txt"), Path("m.csv")));
    EXPECT_EQ(Read("m.csv"), "new");
}

// Another process holds the file open (for writing or for reading) until the
// object goes; the open has happened when the constructor returns.
class OtherProcessOpening {
public:
    OtherProcessOpening(const std::string& path, int flags)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), flags);
            char c = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        opened_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~OtherProcessOpening()
    {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Opened() const { return opened_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

// A file that another program still has open for writing is one being written;
// readers do not count, nor does a writer that has closed it.
TEST_F(Files, WrittenByOtherSeesAWriterThatHoldsTheFile)
{
    Write("r.txt", "1;1\r\n");
    fs::create_symlink(Path("r.txt"), Path("link.txt"));
    fs::create_directory(Path("sub"));
    EXPECT_FALSE(plat::WrittenByOther(Path("r.txt")));
    {
        OtherProcessOpening writer(Path("r.txt"), O_WRONLY | O_APPEND);
        ASSERT_TRUE(writer.Opened());
        EXPECT_TRUE(plat::WrittenByOther(Path("r.txt")));
        EXPECT_TRUE(plat::WrittenByOther(Path("link.txt")));
        // Asking again and again leaves the writer alone.
        EXPECT_TRUE(plat::WrittenByOther(Path("r.txt")));
    }
    EXPECT_FALSE(plat::WrittenByOther(Path("r.txt")));
    {
        OtherProcessOpening reader(Path("r.txt"), O_RDONLY);
        ASSERT_TRUE(reader.Opened());
        EXPECT_FALSE(plat::WrittenByOther(Path("r.txt")));
    }
    EXPECT_FALSE(plat::WrittenByOther(Path("missing.txt")));
    EXPECT_FALSE(plat::WrittenByOther(Path("sub")));
    EXPECT_FALSE(plat::WrittenByOther(""));
}

// Where the system cannot say (no lease on another user's file), a file that
// changed within the last two seconds counts as being written.
TEST_F(Files, WrittenByOtherWithoutALeaseGoesByTheLastChange)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
    Write("r.txt", "1;1\r\n");
    ASSERT_EQ(::chown(Path("r.txt").c_str(), 65534, 65534), 0);
    testsupport::Restriction restriction;
    restriction.withoutLeaseOverride = true;
    const std::string path = Path("r.txt");
    const testsupport::Outcome outcome = testsupport::Run(restriction, [&path] {
        std::vector<std::string> lines;
        lines.push_back(plat::WrittenByOther(path) ? "now: written" : "now: complete");
        const timespec before[2] = {{::time(nullptr) - 10, 0}, {::time(nullptr) - 10, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), before, 0);
        lines.push_back(plat::WrittenByOther(path) ? "10 s ago: written" : "10 s ago: complete");
        return lines;
    });
    if (outcome.refused) GTEST_SKIP() << outcome.reason;
    EXPECT_TRUE(outcome.ran) << outcome.reason;
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"now: written", "10 s ago: complete"}));
}

TEST_F(Files, CreateEmptiesAndReadsBack)
{
    Write("o.txt", "old content");
    TFile file;
    ASSERT_TRUE(file.Open(Path("o.txt"), TFile::Mode::Create));
    EXPECT_EQ(file.Size(), 0);
    ASSERT_TRUE(file.Write("abc", 3));
    ASSERT_TRUE(file.Seek(0));
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, sizeof buf), 3);
    EXPECT_EQ(file.Read(buf, sizeof buf), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Read("o.txt"), "abc");
    EXPECT_FALSE(file.Open(Path("missing"), TFile::Mode::Read));
    EXPECT_FALSE(file.Open(root_, TFile::Mode::Read));
}

// Whatever lies under the name, a new creation ends with a new, empty regular file of
// this user there, and nothing that a link pointed to is touched.
TEST_F(Files, CreateNewNeverWritesThroughWhatWasUnderTheName)
{
    Write("victim", "keep");
    struct Case {
        const char* what;
        void (*plant)(const std::string& path, const std::string& victim);
    };
    const Case cases[] = {
        {"nothing", [](const std::string&, const std::string&) {}},
        {"file", [](const std::string& p, const std::string&) { std::ofstream(p) << "old"; }},
        {"link to a file",
         [](const std::string& p, const std::string& v) { fs::create_symlink(v, p); }},
        {"dangling link",
         [](const std::string& p, const std::string& v) { fs::create_symlink(v + ".missing", p); }},
        {"file of another user",
         [](const std::string& p, const std::string&) {
             std::ofstream(p) << "planted";
             ::chmod(p.c_str(), 0666);
             if (::geteuid() == 0) (void)::chown(p.c_str(), 65534, 65534);
         }},
        {"fifo", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Path("new.txt");
        fs::remove(name);
        c.plant(name, Path("victim"));
        TFile file;
        ASSERT_TRUE(file.Open(name, TFile::Mode::CreateNew));
        EXPECT_EQ(file.Size(), 0);
        EXPECT_TRUE(file.Write("abc", 3));
        EXPECT_TRUE(file.Close());
        struct stat st {};
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(Read("new.txt"), "abc");
        EXPECT_EQ(Read("victim"), "keep");
        EXPECT_FALSE(fs::exists(Path("victim.missing")));
    }
}

TEST_F(Files, CreateNewFailsOnAFolderAndOnAHeldFile)
{
    fs::create_directory(Path("sub"));
    TFile file;
    EXPECT_FALSE(file.Open(Path("sub"), TFile::Mode::CreateNew));
    EXPECT_TRUE(fs::is_directory(Path("sub")));
    Write("held.txt", "data");
    TFile holder;
    ASSERT_TRUE(holder.Open(Path("held.txt"), TFile::Mode::Read));
    EXPECT_FALSE(file.Open(Path("held.txt"), TFile::Mode::CreateNew));
    holder.Close();
    EXPECT_EQ(Read("held.txt"), "data");
    EXPECT_FALSE(file.Open("", TFile::Mode::CreateNew));
}

// Anything under a name takes it: a file, a folder, a link that leads nowhere.
TEST_F(Files, NameTakenByAnyEntry)
{
    Write("a.txt", "x");
    fs::create_directory(Path("a_2.txt"));
    fs::create_symlink(Path("nowhere"), Path("a_3.txt"));
    for (const char* name : {"a.txt", "a_2.txt", "a_3.txt"})
        EXPECT_TRUE(plat::NameTaken(Path(name))) << name;
    EXPECT_FALSE(plat::NameTaken(Path("a_4.txt")));
}

TEST_F(Files, MoveNeverReplaces)
{
    Write("a", "A");
    Write("b", "B");
    EXPECT_FALSE(plat::MoveFile(Path("a"), Path("b")));
    EXPECT_EQ(Read("a"), "A");
    EXPECT_EQ(Read("b"), "B");
    fs::create_directory(Path("sub"));
    EXPECT_TRUE(plat::MoveFile(Path("a"), Path("sub/a2")));
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_EQ(Read("sub/a2"), "A");
    EXPECT_FALSE(plat::MoveFile(Path("missing"), Path("c")));
}

// The backup copy that another program wrote, made durable: a file only, as it stands.
TEST_F(Files, MakeDurableTakesAnExistingFileAsItStands)
{
    Write("copy.txt", "4711;1\n");
    EXPECT_TRUE(plat::MakeDurable(Path("copy.txt")));
    EXPECT_EQ(Read("copy.txt"), "4711;1\n");
    fs::create_directory(Path("sub"));
    EXPECT_FALSE(plat::MakeDurable(Path("sub")));
    EXPECT_FALSE(plat::MakeDurable(Path("missing")));
    EXPECT_FALSE(plat::MakeDurable(""));
    // A lazy move is the same move, only not waited for.
    EXPECT_TRUE(plat::MoveFile(Path("copy.txt"), Path("sub/copy.txt"), plat::MoveSync::Lazy));
    EXPECT_FALSE(plat::MoveFile(Path("sub/copy.txt"), Path("sub/copy.txt"), plat::MoveSync::Lazy));
    EXPECT_EQ(Read("sub/copy.txt"), "4711;1\n");
}

TEST_F(Files, MoveAcrossFileSystems)
{
    // /dev/shm is a file system of its own on most machines; skip where it is not.
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP();
    std::string other = "/dev/shm/morvek-move-" + std::to_string(::getpid());
    Write("a", "across");
    ASSERT_TRUE(plat::MoveFile(Path("a"), other));
    EXPECT_FALSE(fs::exists(Path("a")));
    Write("a", "second");
    EXPECT_FALSE(plat::MoveFile(Path("a"), other)); // never replaces there either
    std::ifstream in(other);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "across");
    fs::remove(other);
}

// Replacing moves the file onto the name in one step, or changes nothing.
TEST_F(Files, ReplaceTakesThePlaceOfTheTargetOrChangesNothing)
{
    Write("new", "N");
    Write("old", "O");
    EXPECT_TRUE(plat::ReplaceFile(Path("new"), Path("old")));
    EXPECT_FALSE(fs::exists(Path("new")));
    EXPECT_EQ(Read("old"), "N");
    Write("a", "A");
    EXPECT_TRUE(plat::ReplaceFile(Path("a"), Path("fresh"))); // no file of that name yet
    EXPECT_EQ(Read("fresh"), "A");

    Write("src", "S");
    fs::create_directory(Path("folder"));
    EXPECT_FALSE(plat::ReplaceFile(Path("src"), Path("folder")));
    EXPECT_FALSE(plat::ReplaceFile(Path("src"), ""));
    EXPECT_FALSE(plat::ReplaceFile("", Path("old")));
    EXPECT_FALSE(plat::ReplaceFile(Path("missing"), Path("old")));
    for (const char* held : {"src", "old"}) {
        testsupport::OtherProcessHolding lock(Path(held));
        EXPECT_FALSE(plat::ReplaceFile(Path("src"), Path("old"))) << held;
    }
    EXPECT_EQ(Read("src"), "S");
    EXPECT_EQ(Read("old"), "N");
}

// The file under the name keeps the mode of the one it replaced; a new name gets
// the mode the new file was made with.
TEST_F(Files, ReplaceKeepsTheModeOfTheReplacedFile)
{
    for (const mode_t mode : {0600, 0640, 0664}) {
        Write("new", "N");
        ::chmod(Path("new").c_str(), 0644);
        Write("old", "O");
        ::chmod(Path("old").c_str(), mode);
        ASSERT_TRUE(plat::ReplaceFile(Path("new"), Path("old")));
        struct stat st {};
        ASSERT_EQ(::stat(Path("old").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    Write("a", "A");
    ::chmod(Path("a").c_str(), 0604);
    ASSERT_TRUE(plat::ReplaceFile(Path("a"), Path("fresh")));
    struct stat st {};
    ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(Files, ReplaceAcrossFileSystems)
{
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP();
    std::string other = "/dev/shm/morvek-replace-" + std::to_string(::getpid());
    std::ofstream(other) << "old";
    Write("a", "across");
    EXPECT_TRUE(plat::ReplaceFile(Path("a"), other));
    EXPECT_FALSE(fs::exists(Path("a")));
    std::ifstream in(other);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "across");
    fs::remove(other);
}

TEST_F(Files, CopyReplacesOnlyWhenAllowed)
{
    Write("src", "new");
    Write("dst", "old");
    EXPECT_FALSE(plat::CopyFile(Path("src"), Path("dst"), true));
    EXPECT_EQ(Read("dst"), "old");
    EXPECT_TRUE(plat::CopyFile(Path("src"), Path("dst"), false));
    EXPECT_EQ(Read("dst"), "new");
    EXPECT_TRUE(plat::CopyFile(Path("src"), Path("fresh"), true));
    EXPECT_FALSE(plat::CopyFile(Path("missing"), Path("x"), false));
    EXPECT_FALSE(plat::CopyFile(Path("src"), root_, false)); // a folder is no target
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir_))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 3);
}

TEST_F(Files, WildcardSearch)
{
    Write("~b.txt", "");
    Write("~a.txt", "");
    Write("a.txt", "");
    Write("~c.TXT", "");
    Write("out~x.txt", "");
    fs::create_directory(Path("~0.txt"));
    AnsiString name;
    ASSERT_TRUE(plat::FindFirstMatch(Path("~*.txt"), name));
    EXPECT_EQ(name, "~a.txt"); // name order; the folder ~0.txt does not count
    ASSERT_TRUE(plat::FindFirstMatch(Path("~?.TXT"), name));
    EXPECT_EQ(name, "~c.TXT");
    // A folder text without its closing separator joins the name to the folder's.
    ASSERT_TRUE(plat::FindFirstMatch(Path("out~*.txt"), name));
    EXPECT_EQ(name, "out~x.txt");
    EXPECT_FALSE(plat::FindFirstMatch(Path("~*.csv"), name));
    EXPECT_FALSE(plat::FindFirstMatch(Path("nofolder/~*.txt"), name));
}

// More pieces than one system call takes, empty ones among them.
TEST_F(Files, WritePiecesWritesThemJoined)
{
    std::vector<std::string> texts;
    std::vector<TFile::Piece> pieces;
    std::string joined;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ";");
    for (const auto& t : texts) {
        pieces.push_back({t.data(), t.size()});
        joined += t;
    }
    TFile out;
    ASSERT_TRUE(out.Open(Path("pieces.txt"), TFile::Mode::Create));
    EXPECT_TRUE(out.WritePieces(pieces.data(), pieces.size()));
    EXPECT_TRUE(out.Write("!", 1));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(Read("pieces.txt"), joined + "!");
}

TEST_F(Files, InjectedFaults)
{
    Write("in.csv", "0123456789");
    plat::testing::InjectFault(plat::testing::Fault::Read, "in.csv", 4);
    plat::testing::InjectFault(plat::testing::Fault::Write, "out.txt", 2);
    TFile in, out;
    ASSERT_TRUE(in.Open(Path("in.csv"), TFile::Mode::Read));
    ASSERT_TRUE(out.Open(Path("out.txt"), TFile::Mode::Create));
    char buf[16];
    EXPECT_EQ(in.Read(buf, 16), 4);
    EXPECT_EQ(in.Read(buf, 16), -1);
    EXPECT_TRUE(out.Write("ab", 2));
    EXPECT_FALSE(out.Write("c", 1));
    // A fault is used up by the file that took it.
    in.Close();
    ASSERT_TRUE(in.Open(Path("in.csv"), TFile::Mode::Read));
    EXPECT_EQ(in.Read(buf, 16), 10);
}
