// The merge run (the work of the main window's Button1Click): checks the settings,
// takes one record file from the output folder, reads its records, has the master
// list merged, then moves the merge output onto the export file and the record file
// into the backup folder.
#include "merge/MergeRun.h"

#include "handoff/HandOver.h"
#include "merge/MasterMerge.h"
#include "merge/MergePaths.h"
#include "merge/Messages.h"
#include "merge/RecordMerge.h"
#include "merge/SettingsCheck.h"
#include "platform/core/codepage.h"

#include <algorithm>

namespace {

using merge::MergeOutcome;

// A failed step of the hand-over is fatal: the run says so and the program ends.
void Report(const handoff::HandOverFailure& failure, IMergeHost& host)
{
    if (!failure.failed) return;
    host.Message(merge::RenameFailed(failure.first, failure.second));
    host.CloseMainWindow();
}

// Claimed names the program did not make stay where they are; each is said once per
// program run, so that an unattended program does not stop at a box every cycle.
void ReportForeign(const AnsiString& outputFolder, const std::vector<AnsiString>& names,
                   MergeMemory& memory, IMergeHost& host)
{
    for (const AnsiString& name : names)
        if (memory.foreignSaid.insert(outputFolder + name).second)
            host.Message(merge::ForeignClaim(outputFolder + name));
}

} // namespace

MergeRunResult RunMerge(const MergeSettings& settings, TStringList& Schluessel_Liste,
                        TStringList& Mengen_Liste, MergeMemory& memory, IMergeHost& host,
                        String* unusableBecause)
{
    // Every path as 8-bit text, once for the whole run.
    const merge::AnsiPaths ansi = merge::ToAnsiPaths(settings);
    const merge::SettingsCheck check = merge::CheckSettings(settings, ansi);
    if (check.verdict != merge::SettingsVerdict::Colliding) memory.lastCollision.clear();
    if (check.verdict == merge::SettingsVerdict::Unusable) {
        if (unusableBecause) *unusableBecause = check.problem;
        return MergeRunResult::SettingsUnusable;
    }
    if (check.verdict == merge::SettingsVerdict::Colliding) {
        if (check.problem != memory.lastCollision) host.Message(check.problem);
        memory.lastCollision = check.problem;
        return MergeRunResult::SettingsCollide;
    }
    char separator = 0;
    merge::SeparatorByte(settings.Trennzeichen, separator); // the check made sure it has one
    const AnsiString& outputFolder = ansi.Ausgabepfad;
    const merge::MergePaths paths = merge::MakeMergePaths(ansi);
    const handoff::HandOverPaths handOver{ansi.Ausgabepfad, ansi.Sicherungspfad, ansi.Export_Datei};
    handoff::DeleteHandOverLeftovers(memory.leftovers, handOver);

    // A hand-over that a crash broke off is finished first; it is the run's work.
    const handoff::BrokenHandOver broken = handoff::FinishBrokenHandOver(handOver);
    ReportForeign(outputFolder, broken.foreign, memory, host);
    if (broken.finished) {
        Report(broken.failure, host);
        return MergeRunResult::Ran;
    }
    AnsiString foundName;
    if (!handoff::NextRecordFile(outputFolder, foundName)) return MergeRunResult::Ran;
    const AnsiString recordPath = outputFolder + foundName;

    const merge::RecordMergeResult records = merge::MergeRecordFile(
        recordPath, separator, paths, merge::ModeOf(settings), Schluessel_Liste, Mengen_Liste, host);
    if (records == merge::RecordMergeResult::Stopped || records == merge::RecordMergeResult::Waiting)
        return MergeRunResult::Ran;
    const MergeOutcome outcome = records == merge::RecordMergeResult::Merged
                                     ? MergeOutcome::Completed
                                     : MergeOutcome::NothingToMerge;

    // The export file takes the finished merge output, then the record file leaves
    // the output folder; it stays there whenever the export file was not replaced.
    // A run without a finished merge output (no records, or a record file that
    // cannot be opened) leaves the export file as it is.
    Report(handoff::HandOver(handOver, foundName, outcome == MergeOutcome::Completed), host);
    return MergeRunResult::Ran;
}

String MergeSettingsProblem(const MergeSettings& settings, MergeMemory& memory,
                            const std::vector<String>& namedAlready)
{
    if (settings.Nur_Geraet) return {};
    const merge::SettingsCheck check = merge::CheckSettings(settings, merge::ToAnsiPaths(settings));
    switch (check.verdict) {
    case merge::SettingsVerdict::Usable:
        break;
    case merge::SettingsVerdict::Unusable: {
        memory.lastCollision.clear();
        String named;
        for (const String& problem : check.problems) {
            if (std::find(namedAlready.begin(), namedAlready.end(), problem) != namedAlready.end())
                continue;
            named += (named.empty() ? u"" : u"; ") + problem;
        }
        if (named.empty()) return {};
        return u"Mit diesen Einstellungen wird nicht abgeglichen: " + named + u".";
    }
    case merge::SettingsVerdict::Colliding:
        memory.lastCollision = check.problem;
        return check.problem;
    }
    memory.lastCollision.clear();
    return {};
}
