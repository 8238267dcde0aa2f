// TRegistry over the store file: types and errors, the file as written, damaged
// and unwritable files, and two processes writing at once.
#include "platform/core/codepage.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/registry.h"
#include "registry/Formposreg.h"
#include "registry_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using regtest::TempStore;

// The same key path twice: as String for TRegistry and TFormPosReg, and (kStart8) as UTF-8 for
// lookups in the parsed hive and in ValueLine.
const String kStart = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
const std::string kStart8 = "Software\\Varnholt\\Morvek_CSV\\Startwerte";

// The tests below use path_, dir_, Seed, Text and Bytes from TempStore under a suite name of their
// own.
class RegStore : public TempStore {};

// One read expectation: if raises is set, the read must throw ERegistryException; otherwise it
// must return text (for ReadString) or number (for ReadInteger).
struct ReadCase {
    const char* name;
    bool asString; // ReadString, else ReadInteger
    bool raises;
    String text;
    std::int32_t number;
};

// Each value is read with one accessor. "Pfad" and "pfad" give the same text, so value names match
// regardless of case. "Modus" raises as a string but reads as 1 when read as a number, and "Fehlt"
// is empty as a string but raises as a number.
TEST_F(RegStore, ReadsEachTypeOrRaisesAsTheOperationsRelyOn)
{
    Seed(regtest::Fixture("registry/all_types.reg"));
    const ReadCase cases[] = {
        {"Pfad", true, false, u"C:\\Daten\\Ausgabe\\", 0},
        {"pfad", true, false, u"C:\\Daten\\Ausgabe\\", 0},
        {"Zitat", true, false, u"Er sagte \"Grüß Gott\" – für 5 €", 0},
        {"Erweitert", true, false, u"%USERPROFILE%\\Daten", 0}, // expandable: unexpanded
        {"Fehlt", true, false, u"", 0},                         // missing string: empty, no error
        {"Modus", true, true, u"", 0},
        {"Binär", true, true, u"", 0},
        {"Liste", true, true, u"", 0},
        {"Modus", false, false, u"", 1},
        {"Negativ", false, false, u"", -5},
        {"DwordHex", false, false, u"", 42},
        {"Fehlt", false, true, u"", 0},
        {"Pfad", false, true, u"", 0},
        {"Groß", false, true, u"", 0},
        {"Keiner", false, true, u"", 0},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    for (const auto& c : cases) {
        const String name = FromUtf8(c.name);
        if (c.raises) {
            if (c.asString) {
                EXPECT_THROW(reg.ReadString(name), ERegistryException) << c.name;
            } else {
                EXPECT_THROW(reg.ReadInteger(name), ERegistryException) << c.name;
            }
        } else if (c.asString) {
            EXPECT_EQ(reg.ReadString(name), c.text) << c.name;
        } else {
            EXPECT_EQ(reg.ReadInteger(name), c.number) << c.name;
        }
    }
    // ReadBool accepts the same value that reads as the number 1 above.
    EXPECT_TRUE(reg.ReadBool(u"Modus"));
}

// The key is opened with a different casing and values are written with other spellings, yet the
// file keeps the stored names. Only the two rewritten lines may differ from the fixture.
TEST_F(RegStore, WritesReplaceAnyTypeAndLeaveEverythingElseAsItWas)
{
    const std::string fixture = regtest::Fixture("registry/all_types.reg");
    Seed(fixture);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"software\\VARNHOLT\\Morvek_CSV\\startwerte", false));
        reg.WriteInteger(u"PFAD", 10);            // text -> dword, stored spelling kept
        reg.WriteString(u"binär", u"jetzt Text"); // hex -> text
        EXPECT_EQ(reg.ReadInteger(u"Pfad"), 10);
        EXPECT_THROW(reg.ReadString(u"Pfad"), ERegistryException);
        EXPECT_EQ(reg.ReadString(u"Binär"), u"jetzt Text");
    }
    std::string expected = fixture;
    auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // In the file, backslashes are doubled, and 10 is written as eight hex digits,
    // "dword:0000000a".
    swap("\"Pfad\"=\"C:\\\\Daten\\\\Ausgabe\\\\\"", "\"Pfad\"=dword:0000000a");
    swap("\"Binär\"=hex:00,ff,10,7f", "\"Binär\"=\"jetzt Text\"");
    EXPECT_EQ(Text(), expected);
}

// Each text is written as T0, T1, … and must read back unchanged, including the empty text, a lone
// surrogate and a character outside the BMP.
TEST_F(RegStore, TextsRoundTripExactlyThroughTheFile)
{
    const String texts[] = {
        u"ä ö ü ß € – „“",
        u"C:\\Daten\\\"Zitat\"\\",
        u"\\\\server\\freigabe\\",
        u"",
        u"Zeile 1\r\nZeile 2",              // no quoted form: kept in hex form
        String(1, char16_t(0xD800)) + u"x", // lone surrogate
        u"\U0001F600",
    };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kStart, true));
        for (std::size_t i = 0; i < std::size(texts); ++i)
            reg.WriteString(u"T" + FromUtf8(std::to_string(i)), texts[i]);
    }
    // After the writes, the store must still parse as a whole.
    const auto parsed = plat::regfile::Parse(Text());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(regtest::ValueLine(Text(), kStart8, "T0"), "\"T0\"=\"ä ö ü ß € – „“\"");
    EXPECT_EQ(regtest::ValueLine(Text(), kStart8, "T1"),
              "\"T1\"=\"C:\\\\Daten\\\\\\\"Zitat\\\"\\\\\"");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reg.ReadString(u"T" + FromUtf8(std::to_string(i))), texts[i]) << i;
}

// A failed open without create must leave no file behind. Opening with create writes each missing
// ancestor key as a section of its own, in order from the top.
TEST_F(RegStore, KeysAreCreatedOnlyOnRequest)
{
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(kStart));
    EXPECT_FALSE(reg.OpenKey(kStart, false));
    EXPECT_THROW(reg.WriteString(u"X", u"y"), ERegistryException); // nothing open
    EXPECT_FALSE(std::filesystem::exists(path_));
    ASSERT_TRUE(reg.OpenKey(kStart, true));
    EXPECT_TRUE(reg.KeyExists(u"Software\\Varnholt"));
    EXPECT_EQ(Text(), "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software]\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Varnholt]\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV]\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\n\n");
    // A TRegistry with another RootKey neither finds nor creates the key that exists under the
    // current user.
    TRegistry other;
    other.RootKey = 0x80000002u;
    EXPECT_FALSE(other.KeyExists(kStart));
    EXPECT_FALSE(other.OpenKey(kStart, true));
}

// After a write, the file must have mode 0600 and the folder mode 0700.
TEST_F(RegStore, FileIsOwnerOnlyAndFolderCreated0700)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kStart, true));
        reg.WriteString(u"Pfad", u"x");
    }
    EXPECT_EQ(regtest::Mode(path_), 0600u);
    EXPECT_EQ(regtest::Mode(dir_ + "/morvek-csv"), 0700u);

    // A file someone made readable for all is owner-only again after a write.
    ::chmod(path_.c_str(), 0644);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    reg.WriteString(u"Pfad", u"y");
    EXPECT_EQ(regtest::Mode(path_), 0600u);
}

// Clearing the override makes RegistryFilePath derive the path from XDG_CONFIG_HOME, or from
// HOME/.config when that is unset. The environment and the override are restored at the end for
// the tests that follow.
TEST_F(RegStore, DefaultFileLiesInTheUsersConfigFolder)
{
    plat::SetRegistryFileForTesting("");
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    ::setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
    EXPECT_EQ(plat::RegistryFilePath(), dir_ + "/xdg/morvek-csv/HKEY_CURRENT_USER.reg");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kStart, true));
        reg.WriteInteger(u"Modus", 1);
    }
    // Creating the file also creates the missing XDG folder itself with mode 0700.
    EXPECT_EQ(regtest::Mode(dir_ + "/xdg"), 0700u);
    EXPECT_EQ(regtest::Mode(dir_ + "/xdg/morvek-csv"), 0700u);
    EXPECT_EQ(regtest::Mode(dir_ + "/xdg/morvek-csv/HKEY_CURRENT_USER.reg"), 0600u);

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (dir_ + "/home").c_str(), 1);
    EXPECT_EQ(plat::RegistryFilePath(), dir_ + "/home/.config/morvek-csv/HKEY_CURRENT_USER.reg");

    ::setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    plat::SetRegistryFileForTesting(path_);
}

// The mode is set to 0644 because any write would reset it to 0600, so the unchanged mode and
// bytes show that the broken file was left alone.
TEST_F(RegStore, UnparsableFileIsNeverWrittenAndReportedOnce)
{
    const std::string broken = regtest::Fixture("registry/broken.reg");
    Seed(broken);
    ::chmod(path_.c_str(), 0644);

    testing::internal::CaptureStderr();
    regtest::ExpectReadsAsEmpty(kStart);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(regtest::ReadBytes(path_), broken);
    EXPECT_EQ(regtest::Mode(path_), 0644u);
    // The "Morvek CSV:" prefix is counted, so repeated reads must not repeat the report. It must
    // name the file and the line the parse failed at.
    std::size_t count = 0;
    for (auto at = err.find("Morvek CSV:"); at != std::string::npos;
         at = err.find("Morvek CSV:", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    EXPECT_NE(err.find(path_), std::string::npos) << err;
    EXPECT_NE(err.find("Zeile 6"), std::string::npos) << err;
    // The same for the window to show: the file, why, and that it is not overwritten.
    const std::string problem = ToUtf8(plat::registry::StoreProblem());
    EXPECT_NE(problem.find(path_), std::string::npos) << problem;
    EXPECT_NE(problem.find("Zeile 6"), std::string::npos) << problem;
    EXPECT_NE(problem.find("nicht überschrieben"), std::string::npos) << problem;
}

// An empty StoreProblem is expected both before any file exists and with a valid file.
TEST_F(RegStore, AUsableStoreHasNoProblem)
{
    EXPECT_EQ(plat::registry::StoreProblem(), u"") << "no file yet";
    Seed(regtest::Fixture("registry/all_types.reg"));
    EXPECT_EQ(plat::registry::StoreProblem(), u"");
}

// The forms a store file comes in: the registry editor's export placed as the store,
// its older form, and the UTF-8 the store wrote before (with and without a mark).
struct FormCase {
    const char* what;
    std::string bytes;
};

// The regedit export is converted by StoreFileText, with the UTF-8 mark prepended when mark is
// set.
std::string Utf8Form(bool mark)
{
    const std::string text = testsupport::StoreFileText(regtest::Fixture("registry/regedit_export.reg"));
    return (mark ? "\xEF\xBB\xBF" : "") + text;
}

// Each form must give the same three values. Reading, or saving an unchanged value, must leave the
// bytes identical. The first real change rewrites the file in the editor's form.
TEST_F(RegStore, EveryFormIsReadAndTheFirstChangeWritesTheEditorsForm)
{
    const FormCase cases[] = {
        {"registry editor's export, UTF-16LE", regtest::Fixture("registry/regedit_export.reg")},
        {"REGEDIT4, Windows-1252", regtest::Fixture("registry/regedit4.reg")},
        {"UTF-8 as the store wrote it", Utf8Form(false)},
        {"UTF-8 with a byte order mark", Utf8Form(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(c.bytes);
        plat::SetRegistryFileForTesting(path_);
        TFormPosReg store;
        String text;
        ASSERT_TRUE(store.LoadString(kStart, u"CSV_Datei", text));
        EXPECT_EQ(text, u"C:\\Daten\\Stammdaten März.csv");
        std::int32_t modus = 0;
        ASSERT_TRUE(store.LoadInteger(kStart, u"Modus", modus));
        EXPECT_EQ(modus, 1);
        bool nurGeraet = true;
        ASSERT_TRUE(store.LoadBool(kStart, u"Nur_Geraet", nurGeraet));
        EXPECT_FALSE(nurGeraet);
        // Comparing the byte strings directly keeps mismatching binary content out of the failure
        // message.
        EXPECT_TRUE(Bytes() == c.bytes) << "reading writes nothing";
        ASSERT_TRUE(store.SaveString(kStart, u"CSV_Datei", u"C:\\Daten\\Stammdaten März.csv"));
        EXPECT_TRUE(Bytes() == c.bytes) << "a value written as it was changes nothing";

        ASSERT_TRUE(store.SaveString(kStart, u"Pfad", u"D:\\Übergabe\\"));
        const std::string bytes = Bytes();
        // The rewritten file must open with the two-byte mark and consist of whole 16-bit units.
        ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        ASSERT_EQ(bytes.size() % 2, 0u);
        // Units whose high byte is zero are kept, which includes every CR and LF. Each LF must
        // follow a CR.
        std::string units; // the low bytes: every line end is CR LF
        for (std::size_t i = 2; i < bytes.size(); i += 2)
            if (bytes[i + 1] == '\0') units += bytes[i];
        for (std::size_t at = units.find('\n'); at != std::string::npos;
             at = units.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && units[at - 1] == '\r') << at;
        EXPECT_EQ(regtest::ValueLine(Text(), kStart8, "Pfad"), "\"Pfad\"=\"D:\\\\Übergabe\\\\\"");
        EXPECT_EQ(regtest::ValueLine(Text(), kStart8, "CSV_Datei"),
                  "\"CSV_Datei\"=\"C:\\\\Daten\\\\Stammdaten März.csv\"");
        EXPECT_EQ(regtest::Mode(path_), 0600u);
        ASSERT_TRUE(store.LoadString(kStart, u"Pfad", text));
        EXPECT_EQ(text, u"D:\\Übergabe\\");
        // Removing the file lets the next case seed a fresh one.
        std::filesystem::remove(path_);
    }
}

// Runs `check` as a user who is not the file's owner when the tests run as root
// (for root every mode bit is writable), else in this process. Returns its result.
int AsOtherUser(int (*check)())
{
    // A non-root user cannot write what the test made read-only, so the check runs in this
    // process.
    if (::geteuid() != 0) return check();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is dropped before the user, since after setuid the process may no longer
        // change its group. Exit code 100 marks a failed switch.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 101 marks a child that ended without exiting normally, for example by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Each failing expectation returns its own code, and 0 means all held. This lets the result cross
// a process boundary as an exit status.
int CheckUnwritable()
{
    TRegistry reg;
    if (!reg.KeyExists(kStart)) return 1;
    // The key exists, but opening it must fail both with and without create, as must creating a
    // new key.
    if (reg.OpenKey(kStart, false)) return 2;
    if (reg.OpenKey(kStart, true)) return 3;
    if (reg.OpenKey(u"Software\\Neu", true)) return 4;
    TFormPosReg store;
    String text = u"vorher";
    if (!store.LoadString(kStart, u"Pfad", text) || !text.empty())
        return 5; // every text reads as empty
    bool flag = true;
    // "Lockup" is stored as a text, so loading it as a bool must fail.
    if (store.LoadBool(kStart, u"Lockup", flag) || !flag) return 6; // fails, variable unchanged
    // The save must report success, although the caller checks afterwards that the file's bytes
    // are unchanged.
    if (!store.SaveString(kStart, u"Pfad", u"neu")) return 7;
    // What the window shows the user: the file, and that it cannot be written.
    const String problem = plat::registry::StoreProblem();
    if (problem.find(FromUtf8(plat::RegistryFilePath())) == String::npos ||
        problem.find(u"kann nicht geschrieben werden") == String::npos)
        return 8;
    return 0;
}

// Without root, write access is removed with mode bits. As root, the modes stay writable, but the
// part meant to be unwritable stays owned by root while the check runs as user 65534.
TEST_F(RegStore, UnwritableFileOrFolderFailsFullAccessButKeysStayVisible)
{
    const bool root = ::geteuid() == 0;
    const std::string folder = dir_ + "/morvek-csv";
    const std::string seed =
        "Windows Registry Editor Version "
        "5.00\n\n[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\n"
        "\"Pfad\"=\"C:\\\\Daten\\\\\"\n\"Lockup\"=\"kein dword\"\n";
    struct Case {
        const char* what;
        bool fileWritable;
        bool folderWritable;
    };
    for (const Case c : {Case{"read-only file", false, true}, Case{"read-only folder", true, false},
                         Case{"neither", false, false}}) {
        // dir_ is opened to 0755 so that the other user can reach the folder and file.
        Seed(seed);
        // Root tests as user 65534: what it should write it owns, the rest stays root's.
        ::chmod(dir_.c_str(), 0755);
        ::chmod(folder.c_str(), root ? 0755 : (c.folderWritable ? 0755 : 0555));
        ::chmod(path_.c_str(), root ? 0644 : (c.fileWritable ? 0644 : 0444));
        if (root) {
            ASSERT_EQ(
                ::chown(folder.c_str(), c.folderWritable ? 65534 : 0, c.folderWritable ? 65534 : 0),
                0);
            ASSERT_EQ(
                ::chown(path_.c_str(), c.fileWritable ? 65534 : 0, c.fileWritable ? 65534 : 0), 0);
        }
        EXPECT_EQ(AsOtherUser(CheckUnwritable), 0) << c.what;
        // In every case the file must keep the seeded bytes.
        EXPECT_EQ(regtest::ReadBytes(path_), seed) << c.what;
        ::chmod(folder.c_str(), 0755);
        if (root) {
            ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
            ASSERT_EQ(::chown(path_.c_str(), 0, 0), 0);
        }
    }
}

// Writes per process: 150 values each, 300 in all.
constexpr int kWrites = 150;

// The pipe serves as a start gate. read returns 0 only once every write end is closed: each child
// closes its own, and the parent closes its after forking both.
TEST_F(RegStore, TwoProcessesWritingAtOnceLoseNothing)
{
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            ::close(start[1]);
            char go;
            // Any byte read instead of end-of-file is unexpected, so the child exits with code 90.
            if (::read(start[0], &go, 1) != 0) ::_exit(90); // wait for the parent to close
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                TRegistry reg;
                if (!reg.OpenKey(kStart, true)) {
                    ++failures;
                    continue;
                }
                try {
                    // Names such as "P1_7" are unique per process and index, so any lost write
                    // shows as a missing value. Odd indexes write integers and even ones write
                    // texts.
                    const String name = FromUtf8("P" + std::to_string(p) + "_" + std::to_string(i));
                    if (i % 2) {
                        reg.WriteInteger(name, i);
                    } else {
                        reg.WriteString(name, u"Wert ä€ " + FromUtf8(std::to_string(i)));
                    }
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            ::_exit(failures ? 1 : 0);
        }
    }
    ::close(start[0]);
    ::close(start[1]); // both children start now
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto parsed = plat::regfile::Parse(Text());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const auto* key = parsed.hive.FindKey(kStart8);
    ASSERT_NE(key, nullptr);
    // 2 × 150 = 300 values must be present, with none lost to the other process's rewrite.
    EXPECT_EQ(key->values.size(), 2u * kWrites);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kStart, false));
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            const String name = FromUtf8("P" + std::to_string(p) + "_" + std::to_string(i));
            if (i % 2) {
                EXPECT_EQ(reg.ReadInteger(name), i);
            } else {
                EXPECT_EQ(reg.ReadString(name), u"Wert ä€ " + FromUtf8(std::to_string(i)));
            }
        }
    }
    // The owner-only mode must survive the concurrent rewrites.
    EXPECT_EQ(regtest::Mode(path_), 0600u);
}

} // namespace
