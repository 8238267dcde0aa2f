// The merge run (the work of the main window's Button1Click): checks the settings,
// takes one record file from the output folder, reads its records, has the master
// list merged, then moves the merge output onto the export file and the record file
// into the backup folder.
#include "merge/MergeRun.h"

#include "merge/MasterMerge.h"
#include "merge/Messages.h"
#include "merge/RecordFile.h"
#include "merge/SettingsCheck.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <memory>

namespace {

using merge::MergeOutcome;

// The collision last reported. A collision is a settings error the user mends in
// the window: the run reports it once and then ends without a word until the
// settings change, so that an unattended program neither stops nor blocks every
// cycle (and the device transfer with it) behind a box.
String lastCollision;

// Fills both lists from the line list, passing over the lines without a record, and
// runs the merge once, right after the last line has been examined (a file without
// lines never starts it). The lines without a record are not deleted from the list
// one by one: nothing reads the list afterwards, and each deletion would move every
// later line, which made a record file of a few megabytes of such lines take hours.
MergeOutcome ReadRecordsAndMerge(const TStringList& lines, char separator,
                                 const merge::MergePaths& paths, const MergeSettings& settings,
                                 TStringList& Schluessel_Liste, TStringList& Mengen_Liste,
                                 IMergeHost& host)
{
    // Record lines are text taken from the ANSI code page: the separator byte
    // stands for the character that byte is in that code page.
    const char16_t sepChar = FromAnsi(std::string(1, separator))[0];
    const String quote = settings.Anfuehrzeichen ? String(u"\"") : String();
    Schluessel_Liste.Clear();
    Mengen_Liste.Clear();
    if (lines.Count() == 0) return MergeOutcome::NothingToMerge;
    for (const String& line : lines.Items()) {
        String key;
        String quantity;
        if (merge::TakeRecord(line, sepChar, key, quantity)) {
            Schluessel_Liste.Add(quote + key + quote);
            Mengen_Liste.Add(quote + quantity + quote);
        }
    }
    return Stammliste_Abgleichen(separator, paths, settings, Schluessel_Liste, Mengen_Liste, host);
}

} // namespace

MergeRunResult RunMerge(const MergeSettings& settings, TStringList& Schluessel_Liste,
                        TStringList& Mengen_Liste, IMergeHost& host, String* unusableBecause)
{
    // Every path as 8-bit text, once for the whole run.
    const merge::AnsiPaths ansi = merge::ToAnsiPaths(settings);
    const merge::SettingsCheck check = merge::CheckSettings(settings, ansi);
    if (check.verdict != merge::SettingsVerdict::Colliding) lastCollision.clear();
    if (check.verdict == merge::SettingsVerdict::Unusable) {
        if (unusableBecause) *unusableBecause = check.problem;
        return MergeRunResult::SettingsUnusable;
    }
    if (check.verdict == merge::SettingsVerdict::Colliding) {
        if (check.problem != lastCollision) host.Message(check.problem);
        lastCollision = check.problem;
        return MergeRunResult::SettingsCollide;
    }
    const char separator = static_cast<char>(settings.Trennzeichen[0] & 0xFF);
    const AnsiString& outputFolder = ansi.Ausgabepfad;
    const merge::MergePaths paths = merge::MakeMergePaths(ansi);
    const AnsiString& mergeOutputPath = paths.output;

    AnsiString foundName;
    if (!plat::FindFirstMatch(outputFolder + "~*.txt", foundName)) return MergeRunResult::Ran;
    const AnsiString recordPath = outputFolder + foundName;
    // A device delivers its record file under the same name every time: a name the
    // backup folder holds already gets the first free suffix, so that the second
    // delivery does not stop the program (and every start after it).
    const AnsiString backupTarget = plat::FreeName(ansi.Sicherungspfad + foundName.substr(1, 255));

    MergeOutcome outcome = MergeOutcome::NothingToMerge;
    std::unique_ptr<TStringList> lines;
    bool readFailed = false;
    if (Datei_Laden(recordPath, lines, readFailed)) {
        outcome = ReadRecordsAndMerge(*lines, separator, paths, settings, Schluessel_Liste,
                                      Mengen_Liste, host);
        Schluessel_Liste.Clear();
        Mengen_Liste.Clear();
        lines.reset();
        if (outcome == MergeOutcome::Failed) return MergeRunResult::Ran;
    } else if (readFailed) {
        // A record file that cannot be read whole stays where it is.
        host.Message(merge::ReadFailed(recordPath));
        host.CloseMainWindow();
        return MergeRunResult::Ran;
    }

    // The export file takes the finished merge output before the record file leaves
    // the output folder: a crash in between leaves the record file to be merged again
    // into the same export file, where the other order would leave its records in
    // the backup folder only. The export file is replaced in one step, so no moment
    // leaves it missing; a run without a finished merge output (no records, or a
    // record file that cannot be opened) leaves it as it is.
    const AnsiString& exportPath = ansi.Export_Datei;
    const bool exported =
        outcome != MergeOutcome::Completed || plat::ReplaceFile(mergeOutputPath, exportPath);
    if (!plat::MoveFile(recordPath, backupTarget)) {
        host.Message(merge::RenameFailed(backupTarget, recordPath));
        host.CloseMainWindow();
    }
    if (!exported) {
        host.Message(merge::RenameFailed(exportPath, mergeOutputPath));
        host.CloseMainWindow();
    }
    return MergeRunResult::Ran;
}
