#include "merge/KeyPlan.h"

#include "merge/ByteOrderMark.h"
#include "merge/ByteScan.h"
#include "merge/CsvField.h"
#include "merge/MergeFiles.h"
#include "merge/QuantityText.h"
#include "platform/core/codepage.h"

#include <algorithm>
#include <cstring>

namespace merge {

KeyPlan::KeyPlan(char separator, const MergeMode& mode, const TStringList& keys,
                 const TStringList& quantities)
    : sep_(separator), mode_(mode), keys_(keys), quantities_(quantities)
{
    // A record file of millions of records names the same articles again and again:
    // the table and its texts grow with the distinct keys, each record costs its
    // key's number only.
    const int count = keys.Count();
    keyIdOf_.reserve(static_cast<std::size_t>(count));
    for (int u = 0; u < count; ++u) {
        AnsiString key = ToAnsi(keys[u]);
        std::uint32_t id = keyIds_.Find(key);
        if (id == KeyTable::kNone) {
            distinctKeys_.push_back(std::move(key));
            id = keyIds_.Add(distinctKeys_.back());
        }
        keyIdOf_.push_back(id);
    }
    occurrences_.resize(keyIds_.Size());
}

std::uint32_t KeyPlan::FindKey(std::string_view key) const
{
    const std::uint32_t id = keyIds_.Find(key);
    if (id != KeyTable::kNone || !mode_.Anfuehrzeichen || key.empty()) return id;
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') return id;
    // "Quote all text cells" leaves the article numbers that are number cells bare
    // in the same list: a bare master key is compared as if it had the pair of
    // quotes that the device keys carry. An empty one is a blank row, no article.
    char small[64];
    std::string large;
    char* quoted = small;
    if (key.size() + 2 > sizeof small) {
        large.resize(key.size() + 2);
        quoted = large.data();
    }
    quoted[0] = '"';
    std::memcpy(quoted + 1, key.data(), key.size());
    quoted[key.size() + 1] = '"';
    return keyIds_.Find(std::string_view(quoted, key.size() + 2));
}

bool KeyPlan::Classify(std::string_view content, std::uint64_t offset, std::uint64_t number,
                       Hit& hit) const
{
    const std::size_t keyLength = FindByte(content.data(), content.size(), sep_);
    if (keyLength == content.size()) return false; // no separator: copied as it is
    const std::size_t keyStart = offset == 0 ? ByteOrderMarkBefore(content, keyLength) : 0;
    const std::uint32_t id = FindKey(content.substr(keyStart, keyLength - keyStart));
    if (id == KeyTable::kNone) return false;
    hit.number = number;
    hit.id = id;
    hit.line = IndexedLine{};
    hit.line.tailBegin = offset + keyLength + 1;
    hit.line.tailEnd = offset + content.size();
    hit.line.tail.assign(content.substr(keyLength + 1));
    return true;
}

void KeyPlan::AddLine(std::string_view content, std::uint64_t offset)
{
    Hit hit;
    if (Classify(content, offset, lineCount_, hit)) {
        occurrences_[hit.id].push_back({hit.number, static_cast<std::uint32_t>(lines_.size())});
        lines_.push_back(std::move(hit.line));
    }
    ++lineCount_;
}

void KeyPlan::AddHits(std::vector<Hit>& hits, std::uint64_t lineBase, std::uint64_t lineCount)
{
    for (Hit& hit : hits) {
        occurrences_[hit.id].push_back(
            {lineBase + hit.number, static_cast<std::uint32_t>(lines_.size())});
        lines_.push_back(std::move(hit.line));
    }
    lineCount_ = lineBase + lineCount;
}

void KeyPlan::Apply(int u, IndexedLine& line, OutputFile& side)
{
    // The quantity field runs up to the next separator outside its quotes; the rest
    // of the line follows.
    const std::size_t fieldEnd = QuantityFieldEnd(line.tail, sep_);
    const NewQuantity q = NewQuantityText(mode_.Modus, mode_.Anfuehrzeichen, sep_, quantities_[u],
                                          std::string_view(line.tail).substr(0, fieldEnd));
    if (q.deviceBad) side.Write(BadQuantityLine(keys_[u], sep_));
    if (q.masterBad) side.Write(BadQuantityLine(keys_[u], sep_));
    if (!line.changed || line.changedAt < lastRewindStep_)
        line.rewindTail = line.tail; // the text as the last take-over left it
    line.tail = q.text + line.tail.substr(fieldEnd);
    line.changedAt = step_++;
    line.changed = true;
}

void KeyPlan::Run(OutputFile& side)
{
    std::uint64_t place = 0; // number of the line the search goes on with
    auto rewind = [&] {
        ++rewinds_;
        lastRewindStep_ = step_++;
        place = 0;
    };
    const auto byLine = [](const Occurrence& o, std::uint64_t n) { return o.lineNumber < n; };
    for (int u = 0; u < keys_.Count(); ++u) {
        const std::vector<Occurrence>& found = occurrences_[keyIdOf_[static_cast<std::size_t>(u)]];
        auto it = std::lower_bound(found.begin(), found.end(), place, byLine);
        if (it == found.end()) {
            rewind(); // the end of the input: the search starts again at the beginning
            it = found.begin();
        }
        if (it != found.end()) {
            Apply(u, lines_[it->line], side);
            place = it->lineNumber + 1;
        } else {
            side.Write(MissingKeyLine(keys_[u], sep_, quantities_[u]));
            rewind(); // the second end of the input
        }
    }
}

const AnsiString& KeyPlan::RewindText(const IndexedLine& line) const
{
    return line.changedAt < lastRewindStep_ ? line.tail : line.rewindTail;
}

std::vector<const IndexedLine*> KeyPlan::ChangedLines() const
{
    std::vector<const IndexedLine*> changed;
    for (const IndexedLine& line : lines_)
        if (line.changed) changed.push_back(&line);
    return changed;
}

} // namespace merge
