// The forward search of the master list merge, played through on an index of the
// master lines whose keys are device keys, without reading the list again.
//
// What is played through. The merge is defined as a search that copies the master list line
// by line into the merge output "_temp.txt" and searches the device keys one after
// the other, in the order of the record file:
// - Forward search: each key is searched from the line after the one the previous
//   key matched (the first key from the first line). Every line passed is copied;
//   the matched line is copied with its quantity replaced, and the next key starts
//   from the line after it.
// - Rewind: when the input ends before the key is found, the merge output so far
//   (every line of the input, with the quantities changed up to now) is renamed to
//   "__temp.txt", replacing the previous one, and becomes the new input; a new,
//   empty merge output is started and the search begins again at the first line.
//   So "__temp.txt" is written only at a rewind, and after the merge it holds the
//   list as the last rewind left it.
// - A key not found in that second pass is missing: it goes to the side file and
//   the input is rewound once more, so the next key also starts at the first line.
// - After the last key the rest of the input is copied; the merge output then holds
//   every master line once, in master order, with all changes.
//
// How it is played through. Run() walks the keys over the index instead of the
// bytes: "the current place" is a line number, a rewind is a counter and a step
// number, and each indexed line keeps its text after the first separator twice:
// as it stands now (what the merge output gets) and as it stood at the last rewind
// (what "__temp.txt" gets). The merge then writes both files in one pass over the
// master list (MasterMerge.cpp); "__temp.txt" only when there was a rewind.
// Duplicate master keys follow the same rule as the search: the next occurrence at
// or after the current place, else the first one from the start.
#pragma once

#include "merge/KeyTable.h"
#include "merge/MergeSettings.h"
#include "platform/core/classes.h"
#include "platform/core/types.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace merge {

class OutputFile;

// A master line whose key is one of the device keys.
struct IndexedLine {
    std::uint64_t tailBegin = 0; // file offset of the byte after the first separator
    std::uint64_t tailEnd = 0;   // file offset of the line end (or the end of the file)
    AnsiString tail;             // the bytes in between, as they stand now
    AnsiString rewindTail;       // the bytes as they stood at the last take-over
    std::int64_t changedAt = -1; // step of the last change, -1 never
    bool changed = false;
};

class KeyPlan {
public:
    KeyPlan(char separator, const MergeMode& mode, const TStringList& keys,
            const TStringList& quantities);

    // Index building, line by line in file order: every line is counted; a line
    // with a separator is remembered when its key is a device key.
    void AddLine(std::string_view content, std::uint64_t offset);

    // The same in parts, for a list indexed in pieces on several threads: Classify
    // (which only reads the plan) tells whether a line is remembered and prepares
    // it; AddHits then takes a piece's lines, numbered from 0 within the piece, in
    // file order, after every earlier piece (lineBase lines before it).
    struct Hit {
        std::uint64_t number; // line number within its piece
        std::uint32_t id;     // the key's number
        IndexedLine line;
    };
    bool Classify(std::string_view content, std::uint64_t offset, std::uint64_t number,
                  Hit& hit) const;
    void AddHits(std::vector<Hit>& hits, std::uint64_t lineBase, std::uint64_t lineCount);
    // Room for this many remembered lines; and the number of distinct device keys, a
    // guess for how many lines a list holds with them.
    void ReserveLines(std::size_t lines) { lines_.reserve(lines); }
    std::size_t DistinctKeys() const { return keyIds_.Size(); }

    // Plays the key loop through, writing the side file's lines in their order.
    void Run(OutputFile& side);

    // Number of times the input was taken over into "__temp.txt".
    std::int64_t Rewinds() const { return rewinds_; }
    // The lines that a key matched, in file order.
    std::vector<const IndexedLine*> ChangedLines() const;
    // A changed line's text after the first separator as the last take-over left it.
    const AnsiString& RewindText(const IndexedLine& line) const;

private:
    // The number of the device key that a master key stands for, or KeyTable::kNone.
    std::uint32_t FindKey(std::string_view key) const;
    void Apply(int u, IndexedLine& line, OutputFile& side);

    struct Occurrence {
        std::uint64_t lineNumber;
        std::uint32_t line; // index into lines_
    };

    const char sep_;
    const MergeMode mode_;
    const TStringList& keys_;
    const TStringList& quantities_;
    std::deque<AnsiString> distinctKeys_; // the table's texts: they never move
    KeyTable keyIds_;
    std::vector<std::uint32_t> keyIdOf_;               // per device key
    std::vector<std::vector<Occurrence>> occurrences_; // per distinct key, in file order
    std::vector<IndexedLine> lines_;
    std::uint64_t lineCount_ = 0;
    std::int64_t step_ = 0;
    std::int64_t lastRewindStep_ = -1;
    std::int64_t rewinds_ = 0;
};

} // namespace merge
