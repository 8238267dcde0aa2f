// The master list merge. It writes the same bytes as the forward search that
// copies the master list pass by pass (see KeyPlan.h), but reads the master list
// twice whatever the order of the keys: once to index the lines whose keys are
// device keys, once to write the merge output - and, when the forward search
// would have taken its input over into "__temp.txt", that file as the last
// take-over left it.
#include "merge/MasterMerge.h"

#include "handoff/ByteDigest.h"
#include "merge/KeyPlan.h"
#include "merge/MasterIndex.h"
#include "merge/MergeFiles.h"
#include "merge/Messages.h"
#include "platform/core/files.h"
#include "platform/core/semaphore.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace merge;

struct Stop {}; // the merge stops after its message has been shown

class IndexedMerge {
public:
    IndexedMerge(char separator, const MergePaths& paths, const MergeMode& mode,
                 const TStringList& keys, const TStringList& quantities, IMergeHost& host)
        : paths_(paths), host_(host), plan_(separator, mode, keys, quantities)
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

    // An index that cannot be built - a list too large for the memory left, or any
    // other failure in the indexing - stops the merge as a master list that cannot
    // be read: that is the file the merge could not take in.
    void IndexMaster()
    {
        try {
            if (!IndexMasterList(in_, plan_, split_, indexed_)) Fail(ReadFailed(paths_.master));
        } catch (const Stop&) {
            throw;
        } catch (...) {
            Fail(ReadFailed(paths_.master));
        }
    }

    // The forward search would have renamed its merge output to "__temp.txt":
    // the (still empty) merge output takes that name the same way, and the two
    // files are then written side by side.
    void TakeOverRewindCopy()
    {
        if (!out_.Close()) Fail(WriteFailed(paths_.output));
        plat::DeleteFile(paths_.rewind); // whatever is under the name, if anything
        // A scratch file: nothing takes it over, a power cut only makes it a leftover.
        if (!plat::MoveFile(paths_.output, paths_.rewind, plat::MoveSync::Lazy))
            Fail(RenameFailed(paths_.output, paths_.rewind));
        if (!rewind_.Create(paths_.rewind)) Fail(FileCreateFailed(paths_.rewind));
        rewind_.SetScratch();
        if (!out_.Create(paths_.output)) Fail(OutputCreateFailed(paths_.output));
    }

    // One file written from the master list: its bytes, with the text after the
    // first separator of every changed line replaced (by the text as it stands now,
    // or, for the rewind copy, as the last take-over left it).
    struct Version {
        OutputFile& file;
        const KeyPlan& plan;
        const std::vector<const IndexedLine*>& changed;
        bool rewind;
        std::size_t next = 0;        // the next changed line
        std::uint64_t skipUntil = 0; // bytes before this offset are replaced

        const AnsiString& TextOf(const IndexedLine& line) const
        {
            return rewind ? plan.RewindText(line) : line.tail;
        }
        // The chunk of the master list that starts at file offset `offset`; its
        // bytes are written from the chunk itself, before the next chunk is read.
        void Take(std::string_view chunk, std::uint64_t offset)
        {
            const std::uint64_t chunkEnd = offset + chunk.size();
            std::uint64_t at = std::max(offset, skipUntil);
            while (at < chunkEnd) {
                if (next < changed.size() && changed[next]->tailBegin < chunkEnd) {
                    const IndexedLine& line = *changed[next++];
                    file.Gather(chunk.substr(at - offset, line.tailBegin - at));
                    file.Gather(TextOf(line));
                    at = skipUntil = line.tailEnd;
                } else {
                    file.Gather(chunk.substr(at - offset));
                    at = chunkEnd;
                }
            }
            file.WritePending();
        }
        // A changed last line that ends right after its separator.
        void Finish()
        {
            for (; next < changed.size(); ++next)
                file.Gather(TextOf(*changed[next]));
            file.WritePending();
        }
    };

    // Copies the master list into the merge output and, when the search would have
    // taken its input over, into the rewind copy; the two are written side by side,
    // the rewind copy on a thread of its own, from the same chunk of the list.
    void WriteOutputs()
    {
        if (!in_.Restart()) Fail(ReadFailed(paths_.master));
        const std::vector<const IndexedLine*> changed = plan_.ChangedLines();
        Version output{out_, plan_, changed, false};
        Version rewind{rewind_, plan_, changed, true};
        std::string_view chunk;
        std::uint64_t offset = 0; // file offset of the chunk's first byte
        bool rewindThrew = false; // written by the helper's job, read after Wait
        ByteDigest written[2];    // of what this pass reads, cut where the index was
        std::optional<Helper> helper;
        if (rewind_.IsOpen())
            helper.emplace([&] {
                // Nothing may leave the helper's thread: that would end the program.
                try {
                    rewind.Take(chunk, offset);
                } catch (...) {
                    rewindThrew = true;
                }
            });
        for (;;) {
            chunk = in_.NextChunk();
            if (chunk.empty()) break;
            if (helper) helper->Start();
            TakeDigest(chunk, offset, written);
            output.Take(chunk, offset);
            if (helper) helper->Wait();
            offset += chunk.size();
            if (out_.Failed()) Fail(WriteFailed(paths_.output));
            if (helper && (rewindThrew || rewind_.Failed())) Fail(WriteFailed(paths_.rewind));
        }
        if (in_.Failed()) Fail(ReadFailed(paths_.master));
        // Another program rewrote the master list since it was indexed (on Linux
        // nothing keeps a writer out, and `cp` writes in place): the plan was applied
        // to other bytes than it was made from, a garbled list. The run stops with
        // the list's read message, and nothing is handed on.
        if (written[0] != indexed_[0] || written[1] != indexed_[1])
            Fail(ReadFailed(paths_.master));
        output.Finish();
        if (helper) rewind.Finish();
    }

    // One job run again and again on a thread of its own, one run at a time; a
    // thread per chunk would cost more than writing the chunk.
    class Helper {
    public:
        explicit Helper(std::function<void()> job)
            : job_(std::move(job)), thread_([this] {
                  for (;;) {
                      start_.acquire();
                      if (quit_) return;
                      job_();
                      done_.release();
                  }
              })
        {
        }
        ~Helper()
        {
            quit_ = true;
            start_.release();
            thread_.join();
        }
        void Start() { start_.release(); }
        void Wait() { done_.acquire(); }

    private:
        std::function<void()> job_;
        plat::TBinarySemaphore start_, done_; // not std::binary_semaphore: see semaphore.h
        bool quit_ = false;                   // read by the thread only after start_ is released
        std::thread thread_;
    };

    // The chunk at `offset` into the digests of the writing pass: bytes before the
    // index's split point into the first, the rest into the second.
    void TakeDigest(std::string_view chunk, std::uint64_t offset, ByteDigest (&digests)[2]) const
    {
        const std::uint64_t end = offset + chunk.size();
        const std::uint64_t cut = split_ == 0 ? end : std::clamp(split_, offset, end);
        digests[0].Add(chunk.data(), static_cast<std::size_t>(cut - offset));
        digests[1].Add(chunk.data() + (cut - offset), static_cast<std::size_t>(end - cut));
    }

    const MergePaths& paths_;
    IMergeHost& host_;
    KeyPlan plan_;
    // What the index pass read: the whole list, or its two halves split there.
    std::uint64_t split_ = 0;
    ByteDigest indexed_[2];
    InputFile in_;
    OutputFile out_;
    OutputFile rewind_;
    OutputFile side_;
};

} // namespace

merge::MergeOutcome Stammliste_Abgleichen(char separator, const merge::MergePaths& paths,
                                          const merge::MergeMode& mode,
                                          const TStringList& Schluessel_Liste,
                                          const TStringList& Mengen_Liste, IMergeHost& host)
{
    if (Schluessel_Liste.Count() == 0) return merge::MergeOutcome::NothingToMerge;
    IndexedMerge merge(separator, paths, mode, Schluessel_Liste, Mengen_Liste, host);
    return merge.Run();
}
