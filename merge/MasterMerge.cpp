// The master list merge. It writes the same bytes as the forward search that
// copies the master list pass by pass (see KeyPlan.h), but reads the master list
// twice whatever the order of the keys: once to index the lines whose keys are
// device keys, once to write the merge output - and, when the forward search
// would have taken its input over into "__temp.txt", that file as the last
// take-over left it.
#include "merge/MasterMerge.h"

#include "merge/KeyPlan.h"
#include "merge/LineSplitter.h"
#include "merge/MergeFiles.h"
#include "merge/Messages.h"
#include "platform/files.h"

#include <algorithm>
#include <vector>

namespace {

using namespace merge;

struct Stop {}; // the merge stops after its message has been shown

class IndexedMerge {
public:
    IndexedMerge(char separator, const MergePaths& paths, const MergeSettings& settings,
                 const TStringList& keys, const TStringList& quantities, IMergeHost& host)
        : paths_(paths), host_(host), plan_(separator, settings, keys, quantities)
    {
    }

    MergeOutcome Run()
    {
        const bool inOk = in_.Open(paths_.master);
        if (!inOk) host_.Message(MasterOpenFailed(paths_.master));
        const bool outOk = out_.Create(paths_.output);
        if (!outOk) host_.Message(OutputCreateFailed(paths_.output));
        const bool sideOk = side_.Create(paths_.side);
        if (!sideOk) host_.Message(FileCreateFailed(paths_.side));
        if (!inOk || !outOk || !sideOk) return Abort();
        try {
            IndexMaster();
            plan_.Run(side_);
            if (side_.Failed()) Fail(WriteFailed(paths_.side));
            if (plan_.Rewinds() > 0) TakeOverRewindCopy();
            WriteOutputs();
            if (!out_.Close()) Fail(WriteFailed(paths_.output));
            if (rewind_.IsOpen() && !rewind_.Close()) Fail(WriteFailed(paths_.rewind));
            in_.Close();
            if (!side_.Close()) Fail(WriteFailed(paths_.side));
        } catch (const Stop&) {
            return Abort();
        }
        return MergeOutcome::Completed;
    }

private:
    MergeOutcome Abort()
    {
        in_.Close();
        out_.Close();
        rewind_.Close();
        side_.Close();
        host_.CloseMainWindow();
        return MergeOutcome::Failed;
    }

    [[noreturn]] void Fail(const String& message)
    {
        host_.Message(message);
        throw Stop{};
    }

    void IndexMaster()
    {
        LineSplitter lines(in_);
        MasterLine line;
        while (lines.Next(line))
            plan_.AddLine(line.content, line.offset);
        if (in_.Failed()) Fail(ReadFailed(paths_.master));
    }

    // The forward search would have renamed its merge output to "__temp.txt":
    // the (still empty) merge output takes that name the same way, and the two
    // files are then written side by side.
    void TakeOverRewindCopy()
    {
        if (!out_.Close()) Fail(WriteFailed(paths_.output));
        if (plat::FileExists(paths_.rewind)) plat::DeleteFile(paths_.rewind);
        if (!plat::MoveFile(paths_.output, paths_.rewind))
            Fail(RenameFailed(paths_.output, paths_.rewind));
        if (!rewind_.Create(paths_.rewind)) Fail(FileCreateFailed(paths_.rewind));
        rewind_.SetScratch();
        if (!out_.Create(paths_.output)) Fail(OutputCreateFailed(paths_.output));
    }

    // Copies the master list into the merge output (and the rewind copy), with
    // the text after the first separator of every changed line replaced.
    void WriteOutputs()
    {
        if (!in_.Restart()) Fail(ReadFailed(paths_.master));
        const std::vector<const IndexedLine*> changed = plan_.ChangedLines();
        const bool withRewind = rewind_.IsOpen();
        auto write = [&](std::string_view bytes) {
            out_.Write(bytes);
            if (withRewind) rewind_.Write(bytes);
        };
        std::size_t next = 0;        // the next changed line
        std::uint64_t offset = 0;    // file offset of the chunk's first byte
        std::uint64_t skipUntil = 0; // bytes before this offset are replaced
        for (;;) {
            std::string_view chunk = in_.NextChunk();
            if (chunk.empty()) break;
            const std::uint64_t chunkEnd = offset + chunk.size();
            std::uint64_t at = std::max(offset, skipUntil);
            while (at < chunkEnd) {
                if (next < changed.size() && changed[next]->tailBegin < chunkEnd) {
                    const IndexedLine& line = *changed[next++];
                    write(chunk.substr(at - offset, line.tailBegin - at));
                    out_.Write(line.tail);
                    if (withRewind) rewind_.Write(plan_.RewindText(line));
                    at = skipUntil = line.tailEnd;
                } else {
                    write(chunk.substr(at - offset));
                    at = chunkEnd;
                }
            }
            offset = chunkEnd;
            if (out_.Failed()) Fail(WriteFailed(paths_.output));
            if (withRewind && rewind_.Failed()) Fail(WriteFailed(paths_.rewind));
        }
        if (in_.Failed()) Fail(ReadFailed(paths_.master));
        // A changed last line that ends right after its separator.
        for (; next < changed.size(); ++next) {
            out_.Write(changed[next]->tail);
            if (withRewind) rewind_.Write(plan_.RewindText(*changed[next]));
        }
    }

    const MergePaths& paths_;
    IMergeHost& host_;
    KeyPlan plan_;
    InputFile in_;
    OutputFile out_;
    OutputFile rewind_;
    OutputFile side_;
};

} // namespace

merge::MergeOutcome Stammliste_Abgleichen(char separator, const AnsiString& mergeOutputPath,
                                          const MergeSettings& settings,
                                          const TStringList& Schluessel_Liste,
                                          const TStringList& Mengen_Liste, IMergeHost& host)
{
    if (Schluessel_Liste.Count() == 0) return merge::MergeOutcome::NothingToMerge;
    const merge::MergePaths paths = merge::MakeMergePaths(settings, mergeOutputPath);
    IndexedMerge merge(separator, paths, settings, Schluessel_Liste, Mengen_Liste, host);
    return merge.Run();
}
