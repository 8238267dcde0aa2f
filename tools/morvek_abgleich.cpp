// morvek-abgleich: one merge run with the settings given on the command line.
// It never reads or writes the settings store. Messages go to standard error.
// Exit status: 0 the run ended normally (also with nothing to do), 1 it stopped
// with a fatal message, 2 usage error, 3 a setting is unusable or the settings make
// the files collide (standard error says which).
#include "merge/MergeRun.h"
#include "platform/core/codepage.h"
#include "platform/core/console.h"
#include "platform/core/paths.h"
#include "platform/core/sysutils.h"
#include "platform/locale/locale.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The usage. A folder text ends with the delimiter of this system's paths, "\" on
// Windows, as the folder settings there do.
std::string UsageText()
{
    const std::string folderEnd(1, plat::kPathDelimiter);
    return "Aufruf: morvek-abgleich --csv-datei DATEI --ausgabepfad TEXT --sicherungspfad TEXT\n"
           "                        --export-datei DATEI [--trennzeichen Z] [--anfuehrzeichen]\n"
           "                        [--modus N] [--dezimaltrenner Z]\n"
           "\n"
           "Führt einen Abgleich aus: nimmt die erste Datei \"~*.txt\" aus dem Ausgabepfad,\n"
           "gleicht ihre Mengen mit der CSV-Datei ab und ersetzt die Export-Datei.\n"
           "\n"
           "  --csv-datei DATEI       Stammliste (wird nie geschrieben)\n"
           "  --ausgabepfad TEXT      Ausgabepfad, ein Ordner endet mit \"" +
           folderEnd +
           "\"\n"
           "  --sicherungspfad TEXT   Sicherungspfad, ein Ordner endet mit \"" +
           folderEnd +
           "\"\n"
           "  --export-datei DATEI    Export-Datei\n"
           "  --trennzeichen Z        Trennzeichen, ein Zeichen (Vorgabe \";\")\n"
           "  --anfuehrzeichen        Schlüssel und Mengen in Anführungszeichen\n"
           "  --modus N               0 Überschreiben (Vorgabe), 1 Addieren, 2 Subtrahieren,\n"
           "                          -1 keiner (subtrahiert)\n"
           "  --dezimaltrenner Z      Dezimaltrennzeichen (Vorgabe: aus dem Gebietsschema)\n"
           "  --help                  diese Hilfe\n"
           "\n"
           "Exit-Status: 0 beendet (auch ohne Gerätedatei \"~*.txt\"), 1 mit Fehlermeldung\n"
           "abgebrochen, 2 Aufruffehler, 3 eine Einstellung ist unbrauchbar oder die\n"
           "Einstellungen lassen Dateien zusammenfallen (die Standardfehlerausgabe nennt sie).\n";
}

// Sends each message of the merge run to standard error on its own line; a close request is
// recorded, and main turns it into exit status 1.
class StderrHost : public IMergeHost {
public:
    void Message(const String& text) override { plat::WriteText(stderr, ToUtf8(text) + "\n"); }
    void CloseMainWindow() override { closed = true; }
    bool closed = false;
};

// Returns 2 so callers can write return Usage(...); an empty problem prints only the usage text.
int Usage(const std::string& problem)
{
    if (!problem.empty()) plat::WriteText(stderr, "morvek-abgleich: " + problem + "\n\n");
    plat::WriteText(stderr, UsageText());
    return 2;
}

bool ParseModus(const std::string& text, int& modus)
{
    // Only these four exact texts are accepted, so stoi cannot throw, and forms such as "+1", " 1"
    // or "01" are refused.
    if (text == "-1" || text == "0" || text == "1" || text == "2") {
        modus = std::stoi(text);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // UTF-8, on Windows from the wide command line.
    const std::vector<std::string> args = plat::CommandLineArguments(argc, argv);
    MergeSettings settings;
    // The default delimiter, since --trennzeichen is optional.
    settings.Trennzeichen = u";";
    bool haveCsv = false, haveOut = false, haveBackup = false, haveExport = false;
    String decimal;
    bool haveDecimal = false;

    // Starting at 1 skips the program name. Options may come in any order, and a repeated value
    // option overrides the earlier one: "--modus 1 --modus 2" leaves Modus at 2. --help wins
    // unless an earlier argument was already a usage error.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            plat::WriteText(stdout, UsageText());
            return 0;
        }
        if (arg == "--anfuehrzeichen") {
            settings.Anfuehrzeichen = true;
            continue;
        }
        const bool takesValue = arg == "--csv-datei" || arg == "--ausgabepfad" ||
                                arg == "--sicherungspfad" || arg == "--export-datei" ||
                                arg == "--trennzeichen" || arg == "--modus" ||
                                arg == "--dezimaltrenner";
        // Any other argument, including a bare positional one, is a usage error.
        if (!takesValue) return Usage("unbekannte Option " + arg);
        // For example, "--csv-datei" as the last argument has no value and ends with status 2.
        if (i + 1 >= args.size()) return Usage("Wert fehlt für " + arg);
        // The next argument is taken as the value even when it looks like an option:
        // "--ausgabepfad --modus" sets Ausgabepfad to "--modus".
        const std::string& value = args[++i];
        const String text = FromUtf8(value);
        if (arg == "--csv-datei") {
            settings.CSV_Datei = text;
            haveCsv = true;
        } else if (arg == "--ausgabepfad") {
            settings.Ausgabepfad = text;
            haveOut = true;
        } else if (arg == "--sicherungspfad") {
            settings.Sicherungspfad = text;
            haveBackup = true;
        } else if (arg == "--export-datei") {
            settings.Export_Datei = text;
            haveExport = true;
        } else if (arg == "--trennzeichen") {
            // The length is checked on the converted String, not on the UTF-8 bytes.
            if (text.size() != 1) return Usage("--trennzeichen braucht genau ein Zeichen");
            settings.Trennzeichen = text;
        } else if (arg == "--modus") {
            if (!ParseModus(value, settings.Modus))
                return Usage("--modus muss -1, 0, 1 oder 2 sein");
        } else {
            if (text.size() != 1) return Usage("--dezimaltrenner braucht genau ein Zeichen");
            decimal = text;
            haveDecimal = true;
        }
    }
    // Only the four paths are required; every other setting keeps its default.
    if (!haveCsv || !haveOut || !haveBackup || !haveExport)
        return Usage("--csv-datei, --ausgabepfad, --sicherungspfad und --export-datei "
                     "sind anzugeben");

    // Either the given separator is stored or the regional one is loaded, never both, so an
    // explicit value is not overwritten; decimal[0] exists because its length was checked to be 1.
    if (haveDecimal)
        FormatSettings().DecimalSeparator = decimal[0];
    else
        LoadRegionalSettings();

    TStringList Schluessel_Liste;
    TStringList Mengen_Liste;
    MergeMemory memory; // the one run's
    StderrHost host;
    String unusableBecause;
    // unusableBecause is read only in the SettingsUnusable case.
    switch (RunMerge(settings, Schluessel_Liste, Mengen_Liste, memory, host, &unusableBecause)) {
    case MergeRunResult::SettingsUnusable:
        // The window stays silent here; a script needs to know.
        plat::WriteText(stderr, "morvek-abgleich: " + ToUtf8(unusableBecause) + "\n");
        return 3;
    case MergeRunResult::SettingsCollide:
        return 3; // the run's message went to standard error
    case MergeRunResult::Ran:
        break;
    }
    // Ran covers both a normal end and a fatal stop; the host tells them apart, so a run that
    // closed the main window exits 1, otherwise 0.
    return host.closed ? 1 : 0;
}
