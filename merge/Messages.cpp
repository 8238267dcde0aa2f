/*
 * Builds the German message texts the merge shows. Paths are converted from 8-bit text with
 * FromAnsi. Every fatal text is made by Fatal, which puts the head before the path and the shared
 * ending after it.
 */
#include "merge/Messages.h"

#include "platform/core/codepage.h"

#include <string>

namespace merge {
namespace {

// For example, the head "Fehler beim Lesen der Datei " and the path a.csv give that head, a.csv,
// "!", a line feed and "Programm wird beendet!".
String Fatal(const char16_t* head, const AnsiString& path)
{
    return head + FromAnsi(path) + u"!\nProgramm wird beendet!";
}

// The separator as the user sees it: in quotes, or named when it is invisible.
String SeparatorName(char separator)
{
    // The byte is taken as unsigned: a signed char 0x80 would be negative and would wrongly pass
    // the test below as a control character.
    const auto byte = static_cast<unsigned char>(separator);
    if (byte == '\t') return u"Tabulator";
    if (byte == ' ') return u"Leerzeichen";
    // Control bytes are named by their decimal value, so 0x01 gives "Steuerzeichen 1". A visible
    // byte such as ';' gives „;“.
    if (byte < 0x20 || byte == 0x7F) return u"Steuerzeichen " + FromAnsi(std::to_string(byte));
    return u"„" + FromAnsi(std::string_view(&separator, 1)) + u"“";
}

} // namespace

String NoRecords(const AnsiString& recordPath, char separator)
{
    return u"Die Gerätedatei " + FromAnsi(recordPath) +
           u" enthält keinen Datensatz mit dem Trennzeichen " + SeparatorName(separator) +
           u". Sie wird ohne Abgleich in den Sicherungspfad verschoben; die Export-Datei bleibt, "
           u"wie sie ist.";
}

String ForeignClaim(const AnsiString& path)
{
    return u"Die Datei " + FromAnsi(path) +
           u" trägt den Namen einer Übergabe, stammt aber nicht aus einem Abgleich dieses "
           u"Programms. Sie bleibt unverändert im Ausgabe-Pfad liegen.";
}

String RenameFailed(const AnsiString& first, const AnsiString& second)
{
    return u"Fehler bei der Umbenennung der Datei " + FromAnsi(first) + u" in " + FromAnsi(second) +
           u"!\nProgramm wird beendet!";
}

String MasterOpenFailed(const AnsiString& path)
{
    return Fatal(u"Fehler bei der Erstellung der CSV-Datei ", path);
}

String OutputCreateFailed(const AnsiString& path)
{
    return Fatal(u"Fehler bei der Erstellung der Ausgabedatei ", path);
}

String FileCreateFailed(const AnsiString& path)
{
    return Fatal(u"Fehler bei der Erstellung der Datei ", path);
}

String ReadFailed(const AnsiString& path)
{
    return Fatal(u"Fehler beim Lesen der Datei ", path);
}

String WriteFailed(const AnsiString& path)
{
    return Fatal(u"Fehler beim Schreiben der Datei ", path);
}

} // namespace merge
