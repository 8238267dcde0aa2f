#include "merge/SettingsCheck.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"

namespace merge {
namespace {

SettingsCheck Unusable(const String& problem)
{
    return {SettingsVerdict::Unusable, problem, {problem}};
}

SettingsCheck Colliding(const String& problem)
{
    return {SettingsVerdict::Colliding, u"Fehler in den Einstellungen: " + problem + u"!", {}};
}

// A path is handled as ANSI text: a character without an ANSI byte would name
// another file.
bool Spelled(const String& text, const AnsiString& ansi)
{
    return FromAnsi(ansi) == text;
}

const String kNotSpelled = u" enthält Zeichen, die die ANSI-Codepage nicht kennt";
const String kEmpty = u" ist leer";

} // namespace

bool SeparatorByte(const String& Trennzeichen, char& byte)
{
    const AnsiString ansi = ToAnsi(Trennzeichen);
    if (ansi.size() != 1 || FromAnsi(ansi) != Trennzeichen) return false;
    byte = ansi[0];
    return true;
}

SettingsCheck CheckSettings(const MergeSettings& s, const AnsiPaths& paths)
{
    if (s.Nur_Geraet) return Unusable(u"\"Nur Gerät auslesen\" ist eingeschaltet");
    std::vector<String> problems;
    auto unusable = [&](const String& problem) { problems.push_back(problem); };
    if (s.Trennzeichen.size() != 1)
        unusable(u"Trennzeichen \"" + s.Trennzeichen + u"\" ist nicht genau ein Zeichen");
    else if (char byte = 0; !SeparatorByte(s.Trennzeichen, byte))
        unusable(u"Trennzeichen \"" + s.Trennzeichen + u"\"" + kNotSpelled);
    const AnsiString& master = paths.CSV_Datei;
    const AnsiString& outputFolder = paths.Ausgabepfad;
    const AnsiString& backupFolder = paths.Sicherungspfad;
    const AnsiString& exportFile = paths.Export_Datei;
    if (s.CSV_Datei.empty())
        unusable(u"CSV-Datei" + kEmpty);
    else if (!Spelled(s.CSV_Datei, master))
        unusable(u"CSV-Datei " + s.CSV_Datei + kNotSpelled);
    // A device (NUL, COM1) is no list: reading it gives nothing or waits for ever.
    else if (plat::IsDeviceName(master) || !plat::FileExists(master))
        unusable(u"CSV-Datei " + s.CSV_Datei + u" fehlt oder ist keine Datei");
    if (s.Ausgabepfad.empty())
        unusable(u"Ausgabe-Pfad" + kEmpty);
    else if (!Spelled(s.Ausgabepfad, outputFolder))
        unusable(u"Ausgabe-Pfad " + s.Ausgabepfad + kNotSpelled);
    else if (!plat::DirectoryExists(outputFolder))
        unusable(u"Ausgabe-Pfad " + s.Ausgabepfad + u" ist kein Ordner");
    if (s.Sicherungspfad.empty())
        unusable(u"Sicherungspfad" + kEmpty);
    else if (!Spelled(s.Sicherungspfad, backupFolder))
        unusable(u"Sicherungspfad " + s.Sicherungspfad + kNotSpelled);
    else if (!plat::DirectoryExists(backupFolder))
        unusable(u"Sicherungspfad " + s.Sicherungspfad + u" ist kein Ordner");
    if (!Spelled(s.Export_Datei, exportFile))
        unusable(u"Export-Datei " + s.Export_Datei + kNotSpelled);
    // The merged list written to a device (NUL) would be gone.
    else if (plat::IsDeviceName(exportFile))
        unusable(u"Export-Datei " + s.Export_Datei + u" ist ein Gerät, keine Datei");
    if (!problems.empty()) return {SettingsVerdict::Unusable, problems.front(), problems};

    const AnsiString search = outputFolder + "~*.txt";
    // The export file may be the master list: the running stock, to which every
    // delivery adds (replaced as any export file is). Under another name of it (a
    // link) the replacement would part the two names, and the stock would end
    // after one delivery without a word.
    if (plat::SameFile(exportFile, master) && !plat::SameName(exportFile, master))
        return Colliding(u"Export-Datei " + s.Export_Datei +
                         u" ist ein anderer Name der CSV-Datei " + s.CSV_Datei);
    // The next run would merge the export file (or the export would replace the
    // record file).
    if (plat::MatchedBySearch(search, exportFile))
        return Colliding(u"Export-Datei " + s.Export_Datei +
                         u" liegt im Ausgabe-Pfad unter einem Namen \"~*.txt\"");
    // The record search would take the master list as a record file and move it
    // into the backup folder.
    if (plat::MatchedBySearch(search, master))
        return Colliding(u"CSV-Datei " + s.CSV_Datei +
                         u" liegt im Ausgabe-Pfad unter einem Namen \"~*.txt\"");
    // The transfer's backup copies "~<stamp>.txt" would be merged a second time.
    if (plat::MatchedBySearch(search, backupFolder + "~0.txt"))
        return Colliding(u"Sicherungspfad " + s.Sicherungspfad + u" ist der Ausgabe-Pfad");
    return {};
}

} // namespace merge
