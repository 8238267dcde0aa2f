#include "merge/Messages.h"

#include "platform/core/codepage.h"

namespace merge {
namespace {

String Fatal(const char16_t* head, const AnsiString& path)
{
    return head + FromAnsi(path) + u"!\nProgramm wird beendet!";
}

} // namespace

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
