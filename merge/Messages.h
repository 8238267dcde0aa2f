// The message texts of the merge run and the master list merge. Every fatal text
// ends with "!", a line feed and "Programm wird beendet!".
#pragma once

#include "platform/core/types.h"

namespace merge {

// "Fehler bei der Umbenennung der Datei " + first + " in " + second + "!\n..."
String RenameFailed(const AnsiString& first, const AnsiString& second);
// "Fehler bei der Erstellung der CSV-Datei " + path + "!\n..."
String MasterOpenFailed(const AnsiString& path);
// "Fehler bei der Erstellung der Ausgabedatei " + path + "!\n..."
String OutputCreateFailed(const AnsiString& path);
// "Fehler bei der Erstellung der Datei " + path + "!\n..."
String FileCreateFailed(const AnsiString& path);
// "Fehler beim Lesen der Datei " + path + "!\n..."
String ReadFailed(const AnsiString& path);
// "Fehler beim Schreiben der Datei " + path + "!\n..."
String WriteFailed(const AnsiString& path);
// A claimed name in the output folder that no hand-over of the program's made; not
// fatal: the file stays as it is.
String ForeignClaim(const AnsiString& path);
// A record file with lines but no record line for the separator; not fatal.
String NoRecords(const AnsiString& recordPath, char separator);

} // namespace merge
