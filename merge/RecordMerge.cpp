#include "merge/RecordMerge.h"

#include "merge/MasterMerge.h"
#include "merge/Messages.h"
#include "merge/RecordFile.h"
#include "platform/core/codepage.h"

#include <new>

namespace merge {

namespace {

RecordMergeResult Stop(const AnsiString& recordPath, TStringList& Schluessel_Liste,
                       TStringList& Mengen_Liste, IMergeHost& host)
{
    Schluessel_Liste.Clear();
    Mengen_Liste.Clear();
    host.Message(ReadFailed(recordPath));
    host.CloseMainWindow();
    return RecordMergeResult::Stopped;
}

} // namespace

RecordMergeResult MergeRecordFile(const AnsiString& recordPath, char separator,
                                  const MergePaths& paths, const MergeMode& mode,
                                  TStringList& Schluessel_Liste, TStringList& Mengen_Liste,
                                  IMergeHost& host)
{
    // Record lines are text taken from the ANSI code page: the separator byte
    // stands for the character that byte is in that code page.
    const char16_t sepChar = FromAnsi(std::string(1, separator))[0];
    const String quote = mode.Anfuehrzeichen ? String(u"\"") : String();
    bool hadLines = false;
    switch (Datei_Laden(recordPath, sepChar, quote, Schluessel_Liste, Mengen_Liste, &hadLines)) {
    case LoadResult::Loaded:
        // Lines without a single record (another separator, another encoding): the
        // delivery goes into the backup folder unmerged, which the user is told.
        if (Schluessel_Liste.Count() == 0 && hadLines)
            host.Message(NoRecords(recordPath, separator));
        break;
    case LoadResult::NotOpened:
        return RecordMergeResult::NothingToMerge;
    case LoadResult::StillWritten:
    case LoadResult::Held:
        return RecordMergeResult::Waiting;
    case LoadResult::ReadFailed:
    case LoadResult::NoMemory:
        // A record file that cannot be read whole stays where it is.
        return Stop(recordPath, Schluessel_Liste, Mengen_Liste, host);
    }
    MergeOutcome outcome = MergeOutcome::Failed;
    try {
        outcome =
            Stammliste_Abgleichen(separator, paths, mode, Schluessel_Liste, Mengen_Liste, host);
    } catch (const std::bad_alloc&) {
        // The merge's plan of the records did not fit: the record file is too large
        // for the memory left, as if it could not be loaded.
        return Stop(recordPath, Schluessel_Liste, Mengen_Liste, host);
    }
    Schluessel_Liste.Clear();
    Mengen_Liste.Clear();
    switch (outcome) {
    case MergeOutcome::Completed:
        return RecordMergeResult::Merged;
    case MergeOutcome::NothingToMerge:
        return RecordMergeResult::NothingToMerge;
    case MergeOutcome::Failed:
        break;
    }
    return RecordMergeResult::Stopped;
}

} // namespace merge
