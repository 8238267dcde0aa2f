/*
 * Checks whether the transfer settings let the devices be read, and turns what it finds into one
 * message. CheckTransferSettings runs each path through Usable, and the two folders also through
 * UsableFolder, which asks the file system; every problem found is collected, and fetch and lockup
 * are set from them. TransferSettingsMessage joins the problems. ReportedTransferCheck and
 * CycleTransferCheck both store that message in memory.lastCheckSaid, so a cycle shows it only
 * when it differs from the last one stored; an empty message clears it, so a problem that comes
 * back is shown again.
 */
#include "device/TransferCheck.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"

namespace transfer {
namespace {

// A path goes to the library and the file services as ANSI text: a character without
// an ANSI byte would name another file.
bool Spelled(const String& text)
{
    // A character without an ANSI byte comes back from the round trip as another character, so the
    // two texts differ.
    return FromAnsi(ToAnsi(text)) == text;
}

const String kNotSpelled = u" enthält Zeichen, die die ANSI-Codepage nicht kennt";
const String kEmpty = u" ist leer";

// A path that has to be given and spelled; false with the problem named when not.
bool Usable(const String& caption, const String& text, std::vector<String>& problems)
{
    if (text.empty())
        problems.push_back(caption + kEmpty);
    else if (!Spelled(text))
        problems.push_back(caption + u" " + text + kNotSpelled);
    else
        return true;
    // Reached only after a problem was added: each path adds at most one.
    return false;
}

bool UsableFolder(const String& caption, const String& text, std::vector<String>& problems)
{
    if (!Usable(caption, text, problems)) return false;
    // Asked only once the text is given and spelled.
    if (plat::DirectoryExists(ToAnsi(text))) return true;
    problems.push_back(caption + u" " + text + u" ist kein Ordner");
    return false;
}

} // namespace

TransferCheck CheckTransferSettings(const TransferSettings& s)
{
    TransferCheck check;
    std::vector<String>& problems = check.problems;
    const String device = u"Datei mit Pfad in Morvek";
    bool fetch = Usable(device, s.Source_Datei, problems);
    // The working copy takes the file-name part as its name.
    if (fetch && DeviceFileName(s.Source_Datei).empty()) {
        problems.push_back(device + u" " + s.Source_Datei + u" nennt keine Datei");
        fetch = false;
    }
    // The folder is checked before "&& fetch", so its problem is listed even when the device path
    // already failed.
    fetch = UsableFolder(u"Ausgabe-Pfad", s.Ausgabepfad, problems) && fetch;
    fetch = UsableFolder(u"Sicherungspfad", s.Sicherungspfad, problems) && fetch;
    check.fetch = fetch;
    // With the Lockup transfer off, lockup keeps its default true.
    if (s.Lockup) {
        const bool file = Usable(u"Dateipfad Lockup-Datei", s.Lockup_Datei, problems);
        // Both Lockup paths are checked first, so both problems can be listed together.
        check.lockup = Usable(u"Gerätepfad Lockup-Datei", s.Lockup_Geraet, problems) && file;
    }
    return check;
}

String TransferSettingsMessage(const TransferCheck& check)
{
    if (check.problems.empty()) return {};
    String named;
    for (const String& problem : check.problems)
        named += (named.empty() ? u"" : u"; ") + problem;
    return u"Mit diesen Einstellungen werden die Geräte nicht ausgelesen: " + named + u".";
}

TransferCheck ReportedTransferCheck(const TransferSettings& settings, TransferMemory& memory)
{
    TransferCheck check = CheckTransferSettings(settings);
    memory.lastCheckSaid = TransferSettingsMessage(check);
    return check;
}

TransferCheck CycleTransferCheck(const TransferSettings& settings, TransferMemory& memory,
                                 ITransferHost& host)
{
    TransferCheck check = CheckTransferSettings(settings);
    const String message = TransferSettingsMessage(check);
    // Stored even when empty, which ends the "said once" of an earlier message.
    if (!message.empty() && message != memory.lastCheckSaid) host.Message(message);
    memory.lastCheckSaid = message;
    return check;
}

} // namespace transfer
