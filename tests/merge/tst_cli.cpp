// morvek-abgleich: one merge run from the command line.
#include "merge_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace mergetest;

namespace {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    // Runs the tool in the scratch folder with the given arguments (shell words), in
    // the C locale unless the locale's variables are given (as `env` takes them), with
    // at most addressSpaceKiB of address space when that is given.
    CliResult Run(const std::string& args, long addressSpaceKiB = 0,
                  const std::string& locale = "LC_ALL=C")
    {
        const std::string limit =
            addressSpaceKiB > 0 ? "ulimit -v " + std::to_string(addressSpaceKiB) + " && " : "";
        const std::string command = "cd '" + dir.Root().string() + "' && " + limit + "env " +
                                    locale + " '" + std::string(MORVEK_BIN_DIR) +
                                    "/morvek-abgleich' " + args + " >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        CliResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadBytes(dir.Root() / "stdout.txt").value_or("");
        r.err = ReadBytes(dir.Root() / "stderr.txt").value_or("");
        return r;
    }

    static constexpr const char* kFolders =
        "--csv-datei master.csv --ausgabepfad out/ --sicherungspfad bak/ "
        "--export-datei export.csv";

    Scratch dir;
};

TEST_F(Cli, MergesWithGivenSettings)
{
    WriteBytes(dir.Root() / "master.csv", "\"A\";\"1,5\";x\r\n\"B\";\"2\"\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "B:1\r\nA:1\r\nC:4\r\n");
    const CliResult r = Run(std::string(kFolders) +
                            " --trennzeichen ';' --anfuehrzeichen --modus 2 --dezimaltrenner ,");
    // The separator ';' is given, the record lines use ':' and are all dropped: said
    // on standard error, with status 0 (the run went its way).
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Die Gerätedatei out/~Daten.txt enthält keinen Datensatz mit dem "
                     "Trennzeichen „;“. Sie wird ohne Abgleich in den Sicherungspfad verschoben; "
                     "die Export-Datei bleibt, wie sie ist.\n");
    EXPECT_FALSE(fs::exists(dir.Root() / "export.csv"));
    EXPECT_TRUE(fs::exists(dir.Bak("Daten.txt")));

    WriteBytes(dir.Out("~Daten.txt"), "B:1\r\nA:1\r\nC:4\r\n");
    const CliResult r2 = Run(std::string(kFolders) +
                             " --trennzeichen : --anfuehrzeichen --modus 2 --dezimaltrenner ,");
    EXPECT_EQ(r2.status, 0) << r2.err;
    EXPECT_EQ(r2.err, "");
    EXPECT_TRUE(fs::exists(dir.Bak("Daten_2.txt"))); // the backup folder holds Daten.txt
    // The master list uses ';', so no key is found.
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "\"A\";\"1,5\";x\r\n\"B\";\"2\"\r\n");
    EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")),
              "\"B\":\"1\"\r\n\"A\":\"1\"\r\n\"C\":\"4\"\r\n");
}

TEST_F(Cli, DefaultsAndLocaleDecimalSeparator)
{
    WriteBytes(dir.Root() / "master.csv", "A;1.5\r\nB;2\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "B;7\r\nA;1\r\n");
    CliResult r = Run(kFolders); // mode 0: overwrite
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;1\r\nB;7\r\n");

    WriteBytes(dir.Out("~Daten2.txt"), "A;1\r\n");
    r = Run(std::string(kFolders) + " --modus 1"); // the C locale's "."
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), "A;2.5\r\nB;2\r\n");

    r = Run(kFolders); // nothing to do
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The decimal separator comes from the locale's own data, also for a locale the C
// library has not been generated for on this machine (only C and C.UTF-8 are, on a
// fresh system); without any locale standard error says which separator holds.
struct LocaleCase {
    const char* locale; // the variables, as `env` takes them
    const char* master; // the quantity in the master list
    const char* expect; // after adding 1
    bool told;          // standard error names the separator used
};

TEST_F(Cli, TheLocalesDecimalSeparatorWithoutGeneratedLocales)
{
    const LocaleCase cases[] = {
        {"-u LC_ALL -u LC_NUMERIC LANG=de_AT.UTF-8", "2,5", "3,5", false},
        {"-u LC_ALL LC_NUMERIC=de_DE.UTF-8 LANG=en_US.UTF-8", "2,5", "3,5", false},
        {"LC_ALL=de_DE@euro LANG=en_US.UTF-8", "2,5", "3,5", false},
        {"LC_ALL=en_GB.UTF-8 LANG=de_DE.UTF-8", "2.5", "3.5", false},
        {"LC_ALL=C.UTF-8", "2.5", "3.5", false},
        {"-u LC_ALL -u LC_NUMERIC -u LANG", "2.5", "3.5", true},
        {"-u LC_ALL -u LC_NUMERIC LANG=xx_YY.UTF-8", "2.5", "3.5", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        WriteBytes(dir.Root() / "master.csv", std::string("A;") + c.master + "\r\n");
        WriteBytes(dir.Out("~Daten" + std::to_string(++n) + ".txt"), "A;1\r\n");
        const CliResult r = Run(std::string(kFolders) + " --modus 1", 0, c.locale);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), std::string("A;") + c.expect + "\r\n");
        EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), "") << "no bad quantity";
        if (c.told) {
            EXPECT_NE(r.err.find("als Dezimaltrennzeichen gilt „.“"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(Cli, FatalMessageGivesStatusOne)
{
    WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
    WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
    OtherProcessLock lock(dir.Root() / "master.csv");
    const CliResult r = Run(kFolders);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Fehler bei der Erstellung der CSV-Datei master.csv!\n"
                     "Programm wird beendet!\n");
    EXPECT_TRUE(fs::exists(dir.Out("~Daten.txt")));
    EXPECT_FALSE(fs::exists(dir.Root() / "export.csv"));
}

TEST_F(Cli, UsageErrorsAndHelp)
{
    const char* bad[] = {
        "",
        "--csv-datei master.csv --ausgabepfad out/ --sicherungspfad bak/",
        "--unbekannt",
        "--csv-datei",
    };
    for (const char* args : bad) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Aufruf: morvek-abgleich"), std::string::npos) << args;
    }
    for (const char* option : {" --modus 3", " --modus x", " --trennzeichen ';;'",
                               " --trennzeichen ''", " --dezimaltrenner ''"}) {
        EXPECT_EQ(Run(std::string(kFolders) + option).status, 2) << option;
    }
    const CliResult help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dezimaltrenner"), std::string::npos);
    EXPECT_NE(help.out.find("3 eine Einstellung ist unbrauchbar"), std::string::npos);
    // A folder text ends with this system's delimiter (check-windows.sh: "\").
    EXPECT_NE(help.out.find("Ausgabepfad, ein Ordner endet mit \"/\"\n"), std::string::npos);
    EXPECT_NE(help.out.find("Sicherungspfad, ein Ordner endet mit \"/\"\n"), std::string::npos);
}

// Settings the run cannot use: standard error names the setting, status 3, nothing
// is touched. Without a record file to merge the status stays 0.
TEST_F(Cli, UnusableSettingsGiveStatusThree)
{
    WriteBytes(dir.Root() / "master.csv", "A;1\r\n");
    fs::create_directory(dir.Root() / "ordner.csv");
    ASSERT_EQ(::mkfifo((dir.Root() / "fifo.csv").c_str(), 0600), 0);
    const std::string out = " --ausgabepfad out/ --sicherungspfad bak/ --export-datei export.csv";
    const std::string master = " --csv-datei master.csv";
    struct Row {
        std::string args;
        std::string err;
    };
    const Row rows[] = {
        {" --csv-datei fehlt.csv" + out, "CSV-Datei fehlt.csv fehlt oder ist keine Datei"},
        {" --csv-datei ordner.csv" + out, "CSV-Datei ordner.csv fehlt oder ist keine Datei"},
        {" --csv-datei fifo.csv" + out, "CSV-Datei fifo.csv fehlt oder ist keine Datei"},
        {" --csv-datei 'Ω.csv'" + out,
         "CSV-Datei Ω.csv enthält Zeichen, die die ANSI-Codepage nicht kennt"},
        {master + " --ausgabepfad fehlt/ --sicherungspfad bak/ --export-datei export.csv",
         "Ausgabe-Pfad fehlt/ ist kein Ordner"},
        {master + " --ausgabepfad out/ --sicherungspfad fehlt/ --export-datei export.csv",
         "Sicherungspfad fehlt/ ist kein Ordner"},
        {master + " --ausgabepfad out/ --sicherungspfad bak/ --export-datei 'Ω.csv'",
         "Export-Datei Ω.csv enthält Zeichen, die die ANSI-Codepage nicht kennt"},
    };
    for (const bool recordWaiting : {true, false}) {
        if (recordWaiting) WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.args);
            const CliResult r = Run(row.args);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "morvek-abgleich: " + row.err + "\n");
            EXPECT_EQ(fs::exists(dir.Out("~Daten.txt")), recordWaiting);
            EXPECT_FALSE(fs::exists(dir.Root() / "export.csv"));
        }
        fs::remove(dir.Out("~Daten.txt"));
    }
    // Colliding settings: the run's own message, the same status.
    WriteBytes(dir.Out("~Daten.txt"), "A;2\r\n");
    CliResult r = Run(master + " --ausgabepfad out/ --sicherungspfad bak/ --export-datei "
                               "out/~export.txt");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Fehler in den Einstellungen: Export-Datei out/~export.txt liegt im "
                     "Ausgabe-Pfad unter einem Namen \"~*.txt\"!\n");
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;1\r\n");
    // The export file that is the master list is the running stock: the record file
    // adds to it.
    r = Run(master + " --ausgabepfad out/ --sicherungspfad bak/ --export-datei ./master.csv"
                     " --modus 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), "A;3\r\n");
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), "A;2\r\n");
    // Usable settings without a record file: nothing to do is no failure.
    r = Run(kFolders);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// A large record file under a memory limit: merged when its records fit (they took
// some twenty times the file before and did not), and otherwise the read message of
// the record file and status 1, the file left where it is, never an abort.
TEST_F(Cli, LargeRecordFileUnderAMemoryLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room for its shadow memory";
#endif
    std::string master;
    for (int n = 0; n < 2000; ++n)
        master += "K" + std::to_string(100000 + n) + ";" + std::to_string(n) + "\r\n";
    std::string record;
    record.reserve(44u << 20);
    for (unsigned n = 0; record.size() < (40u << 20); n = n * 1103515245u + 12345u)
        record += "K" + std::to_string(100000 + (n >> 8) % 2000) + ";1\r\n";
    WriteBytes(dir.Root() / "master.csv", master);

    WriteBytes(dir.Out("~Daten.txt"), record);
    const CliResult fits = Run(std::string(kFolders) + " --modus 1", 300 << 10);
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.err, "");
    EXPECT_TRUE(fs::exists(dir.Bak("Daten.txt")));
    EXPECT_TRUE(fs::exists(dir.Root() / "export.csv"));

    WriteBytes(dir.Out("~Daten.txt"), record);
    const CliResult tooLarge = Run(std::string(kFolders) + " --modus 1", 64 << 10);
    EXPECT_EQ(tooLarge.status, 1) << tooLarge.err;
    EXPECT_EQ(tooLarge.err,
              "Fehler beim Lesen der Datei out/~Daten.txt!\nProgramm wird beendet!\n");
    EXPECT_EQ(ReadBytes(dir.Out("~Daten.txt")), record);
}

} // namespace
