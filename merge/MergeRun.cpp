// The merge run (the work of the main window's Button1Click): checks the settings,
// takes one record file from the output folder, reads its records, has the master
// list merged, then moves the merge output onto the export file and the record file
// into the backup folder.
#include "merge/MergeRun.h"

#include "merge/HandOver.h"
#include "merge/MasterMerge.h"
#include "merge/Messages.h"
#include "merge/RecordFile.h"
#include "merge/RecordQueue.h"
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
    const merge::HandOverPaths handOver = merge::MakeHandOverPaths(ansi, paths.output);
    merge::DeleteHandOverLeftovers(handOver);

    // A hand-over that a crash broke off is finished first; it is the run's work.
    if (merge::FinishBrokenHandOver(handOver, host)) return MergeRunResult::Ran;
    AnsiString foundName;
    if (!merge::NextRecordFile(outputFolder, foundName)) return MergeRunResult::Ran;
    const AnsiString recordPath = outputFolder + foundName;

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

    // The export file takes the finished merge output, then the record file leaves
    // the output folder; it stays there whenever the export file was not replaced.
    // A run without a finished merge output (no records, or a record file that
    // cannot be opened) leaves the export file as it is.
    merge::HandOver(handOver, foundName, outcome == MergeOutcome::Completed, host);
    return MergeRunResult::Ran;
}
