// The settings store when its surroundings fail: a file that is damaged, binary,
// in another encoding or holding a huge line; a full disk during an update; another
// process writing while this one reads, or ending while it holds the lock. The
// user's file is never replaced by a shorter or broken one.
#include "platform/core/codepage.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/registry.h"
#include "registry/Formposreg.h"
#include "registry_support.h"
#include "restricted_child_posix.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using regtest::TempStore;

const String kStart = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
const std::string kHead = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\n";
const std::string kValid = kHead + "\"Pfad\"=\"C:\\\\Daten\\\\\"\n\"Modus\"=dword:00000001\n";

std::string Utf16WithBom(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string RandomBytes(std::size_t n)
{
    std::mt19937 rng(99);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xFF);
    return out;
}

// The names in the store's folder besides the file itself and its lock file.
std::vector<std::string> Strays(const std::string& folder)
{
    std::vector<std::string> strays;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "HKEY_CURRENT_USER.reg" && name != "HKEY_CURRENT_USER.reg.lock")
            strays.push_back(name);
    }
    return strays;
}

class RegStoreSurroundings : public TempStore {
protected:
    std::string Folder() const { return dir_ + "/morvek-csv"; }
};

// A file that cannot be parsed: every key reads as absent, the loads keep the
// caller's values, the saves write nothing; the bytes and the mode stay.
TEST_F(RegStoreSurroundings, UnusableFileIsReadAsEmptyAndNeverWritten)
{
    const std::pair<const char*, std::string> rows[] = {
        {"garbage text", "Das ist keine Einstellungsdatei.\nZweite Zeile\n"},
        {"cut inside the header", kValid.substr(0, 20)},
        {"cut inside a value", kValid.substr(0, kValid.find("Daten") + 3)},
        // A cut after a continuation "\\" is no longer one: the registry editor ends
        // the list there (tst_regfile.cpp, hand-edited forms).
        {"cut inside a hex type", kHead + "\"B\"=hex(2"},
        {"binary", RandomBytes(4096)},
        {"NUL bytes", std::string(512, '\0')},
        {"UTF-16 cut inside a character", Utf16WithBom(kValid) + "x"},
        {"UTF-16 with a lone surrogate", Utf16WithBom(kValid) + std::string("\x3D\xD8", 2)},
        {"a garbage line of 5 MB", kValid + std::string(5 << 20, 'x') + "\n"},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        Seed(bytes);
        ::chmod(path_.c_str(), 0644);
        plat::SetRegistryFileForTesting(path_); // re-arms the warning
        testing::internal::CaptureStderr();
        regtest::ExpectReadsAsEmpty(kStart);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path_), std::string::npos) << err.substr(0, 300);
        EXPECT_TRUE(regtest::ReadBytes(path_) == bytes);
        EXPECT_EQ(regtest::Mode(path_), 0644u);
        EXPECT_EQ(Strays(Folder()), std::vector<std::string>{});
    }
}

// Something other than a store file in the store's place: the start is not held up
// (a FIFO would block a waiting open for good, a link to /dev/zero would be read
// until memory runs out), every key reads as absent, and nothing is written; the
// thing stays as it was. Run in a child that an alarm ends should a read hang.
TEST_F(RegStoreSurroundings, SpecialFilesAreNeitherWaitedForNorReadNorWritten)
{
    // Valid, but far larger than any store: 17 MiB in one text.
    const std::string oversize = kValid + "\"Gross\"=\"" + std::string(17 << 20, 'g') + "\"\n";
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } rows[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"valid file over 16 MiB", [&](const std::string& p) { regtest::WriteBytes(p, oversize); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        row.make(path_);
        const auto before = std::filesystem::symlink_status(path_).type();
        plat::SetRegistryFileForTesting(path_); // re-arms the warning
        const testsupport::Outcome outcome = testsupport::Run({}, [] {
            ::alarm(30);
#ifndef __SANITIZE_ADDRESS__ // its shadow memory alone is larger
            // A read of /dev/zero fails here instead of filling the machine's memory.
            const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            ::close(STDERR_FILENO); // the store's one warning
            std::vector<std::string> seen;
            try {
                TRegistry reg;
                seen.push_back(std::string("key exists: ") +
                               (reg.KeyExists(kStart) ? "yes" : "no"));
                seen.push_back(std::string("opens: ") + (reg.OpenKey(kStart, true) ? "yes" : "no"));
                TFormPosReg store;
                String text = u"vorher";
                store.LoadString(kStart, u"Pfad", text);
                std::int32_t modus = 2;
                store.LoadInteger(kStart, u"Modus", modus);
                store.SaveString(kStart, u"Pfad", u"neu");
                seen.push_back("after the loads: " + ToUtf8(text) + " " + std::to_string(modus));
            } catch (const std::exception& e) {
                seen.push_back(std::string("raised: ") + e.what());
            }
            return seen;
        });
        EXPECT_TRUE(outcome.ran) << outcome.reason;
        EXPECT_EQ(outcome.lines, (std::vector<std::string>{"key exists: no", "opens: no",
                                                           "after the loads: vorher 2"}));
        EXPECT_EQ(std::filesystem::symlink_status(path_).type(), before);
        if (before == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(path_), oversize.size());
        }
        EXPECT_EQ(Strays(Folder()), std::vector<std::string>{});
    }
}

// A link to a regular file is a store like the file itself (some set-ups keep the
// settings elsewhere).
TEST_F(RegStoreSurroundings, LinkToARegularFileIsRead)
{
    regtest::WriteBytes(dir_ + "/elsewhere.reg", kValid);
    std::filesystem::create_directories(Folder());
    std::filesystem::create_symlink(dir_ + "/elsewhere.reg", path_);
    TFormPosReg store;
    String pfad;
    EXPECT_TRUE(store.LoadString(kStart, u"Pfad", pfad));
    EXPECT_EQ(pfad, u"C:\\Daten\\");
    std::int32_t modus = 0;
    EXPECT_TRUE(store.LoadInteger(kStart, u"Modus", modus));
    EXPECT_EQ(modus, 1);
    // A write replaces the file the link points to and keeps the link.
    EXPECT_TRUE(store.SaveInteger(kStart, u"Modus", 2));
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(regtest::ValueLine(testsupport::StoreFileText(
                                     regtest::ReadBytes(dir_ + "/elsewhere.reg").value_or("")),
                                 "Software\\Varnholt\\Morvek_CSV\\Startwerte", "Modus"),
              "\"Modus\"=dword:00000002");
}

// A lock file that no process can hold or give up (something else in its place)
// fails the update at its first attempt instead of waiting for it; the store stays.
TEST_F(RegStoreSurroundings, UnusableLockFileFailsTheUpdateAtOnce)
{
    const std::pair<const char*, std::function<void(const std::string&)>> rows[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"dangling link",
         [](const std::string& p) { std::filesystem::create_symlink("nirgends", p); }},
    };
    for (const auto& [name, make] : rows) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(Folder());
        Seed(kValid);
        make(path_ + ".lock");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kStart, false));
        try {
            reg.WriteInteger(u"Modus", 2);
            ADD_FAILURE() << "the write went through";
        } catch (const ERegistryException& e) {
            EXPECT_NE(ToUtf8(e.Message()).find(".lock"), std::string::npos) << ToUtf8(e.Message());
        }
        EXPECT_EQ(plat::regstore::testing::LockAttemptsOfLastUpdate(), 1);
        EXPECT_TRUE(regtest::ReadBytes(path_) == kValid);
    }
}

// A file cut after a complete line, or with a huge value, is read as far as it
// goes; a write keeps everything that was read.
TEST_F(RegStoreSurroundings, ReadableFileIsReadAsFarAsItGoes)
{
    const String huge(5 << 20, u'h');
    const struct {
        const char* name;
        std::string bytes;
        String pfad;
    } rows[] = {
        {"cut after a complete line", kValid.substr(0, kValid.find("\"Modus\"")), u"C:\\Daten\\"},
        {"a value of 5 MB", kHead + "\"Pfad\"=\"" + ToUtf8(huge) + "\"\n", huge},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(row.bytes);
        TFormPosReg store;
        String pfad;
        EXPECT_TRUE(store.LoadString(kStart, u"Pfad", pfad));
        EXPECT_TRUE(pfad == row.pfad);
        std::int32_t modus = 7;
        EXPECT_FALSE(store.LoadInteger(kStart, u"Modus", modus)); // missing: written back
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kStart, false));
        EXPECT_EQ(reg.ReadInteger(u"Modus"), 7);
        EXPECT_TRUE(reg.ReadString(u"Pfad") == row.pfad);
    }
}

// The disk fills up while an update writes the new file (a file size limit below
// its size): the write raises, the old file stays byte for byte, no part of the new
// one is left, and the lock is free for the next update.
TEST_F(RegStoreSurroundings, FullDiskDuringAnUpdateKeepsTheOldFile)
{
    std::string seed = kHead;
    for (int n = 0; n < 2000; ++n)
        seed += "\"Wert" + std::to_string(n) + "\"=\"" + std::string(30, 'w') + "\"\n";
    Seed(seed);
    const testsupport::Outcome outcome = testsupport::Run({16 << 10, {}}, [] {
        TRegistry reg;
        if (!reg.OpenKey(kStart, false)) return std::vector<std::string>{"not opened"};
        try {
            reg.WriteString(u"Pfad", u"neu");
        } catch (const ERegistryException& e) {
            return std::vector<std::string>{"raised", ToUtf8(e.Message())};
        }
        return std::vector<std::string>{"written"};
    });
    ASSERT_TRUE(outcome.ran) << outcome.reason;
    ASSERT_FALSE(outcome.lines.empty());
    EXPECT_EQ(outcome.lines[0], "raised");
    EXPECT_TRUE(regtest::ReadBytes(path_) == seed);
    EXPECT_EQ(Strays(Folder()), std::vector<std::string>{});

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    reg.WriteString(u"Pfad", u"neu");
    EXPECT_EQ(reg.ReadString(u"Pfad"), u"neu");
    EXPECT_EQ(reg.ReadString(u"Wert1999"), String(30, u'w'));
}

// Reads take no lock: while another process replaces the file again and again, every
// read finds a whole file, the old one or the new one; never none, never a part.
TEST_F(RegStoreSurroundings, ReadsWhileAnotherProcessWritesSeeWholeFiles)
{
    Seed(kHead + "\"Zaehler\"=dword:00000000\n");
    constexpr int kWrites = 400;
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        TRegistry reg;
        if (!reg.OpenKey(kStart, false)) ::_exit(2);
        try {
            for (int i = 1; i <= kWrites; ++i) {
                // The text grows and shrinks, so a torn read would show.
                reg.WriteString(u"Text", String(static_cast<std::size_t>(i % 50) * 200, u'x'));
                reg.WriteInteger(u"Zaehler", i);
            }
        } catch (const std::exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    testing::internal::CaptureStderr();
    int reads = 0, failed = 0, backwards = 0, last = 0, status = 0;
    for (; ::waitpid(writer, &status, WNOHANG) == 0; ++reads) {
        TRegistry reg;
        if (!reg.OpenKey(kStart, false)) {
            ++failed;
            continue;
        }
        try {
            const int now = reg.ReadInteger(u"Zaehler");
            backwards += now < last;
            last = now;
        } catch (const ERegistryException&) {
            ++failed;
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(err, "");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    EXPECT_EQ(reg.ReadInteger(u"Zaehler"), kWrites);
}

// Another instance ends while it holds the lock (it never releases it): the lock
// it leaves is stale, and the next update takes it over instead of giving up.
TEST_F(RegStoreSurroundings, LockLeftByAnEndedProcessIsTakenOver)
{
    Seed(kValid);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        plat::regstore::Update([](plat::regfile::Hive&, std::string&) -> bool { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(path_ + ".lock"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    EXPECT_NO_THROW(reg.WriteInteger(u"Modus", 2));
    EXPECT_EQ(reg.ReadInteger(u"Modus"), 2);
    EXPECT_EQ(reg.ReadString(u"Pfad"), u"C:\\Daten\\");
}

} // namespace
