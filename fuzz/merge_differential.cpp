// The indexed master list merge against the pass-by-pass reference of the tests
// (tests/merge/ReferenceMerge.cpp) on any master list and record file: outcome,
// messages, merge output, side file and "__temp.txt" must be the same.
//
// Input: one byte of flags, the separator byte, then the master list, "####" and
// the record file (without "####" the master list is the record file as well).
// Flags: bits 0-1 the mode (-1, 0, 1, 2), bit 2 quoting, bit 3 decimal comma,
// bit 4 the index built in two halves on two threads, bit 5 an old "__temp.txt"
// in the output folder.
#include "FuzzScratch.h"

#include "../tests/merge/ReferenceMerge.h"
#include "merge/MasterIndex.h"
#include "merge/MasterMerge.h"
#include "merge/RecordFile.h"
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <cstdint>
#include <vector>

namespace {

using namespace fuzzsupport;

class Host : public IMergeHost {
public:
    void Message(const String& text) override { messages.push_back(ToUtf8(text)); }
    void CloseMainWindow() override { ++closes; }
    std::vector<std::string> messages;
    int closes = 0;
};

struct Result {
    merge::MergeOutcome outcome;
    std::vector<std::string> messages; // with the output folder's path as "<out>/"
    int closes;
    std::optional<std::string> output, side, rewind;
};

using MergeFn = merge::MergeOutcome (*)(char, const merge::MergePaths&, const merge::MergeMode&,
                                        const TStringList&, const TStringList&, IMergeHost&);

struct Case {
    char sep;
    MergeSettings settings;
    TStringList keys, quantities;
    bool oldRewindCopy;
};

Result RunOne(MergeFn fn, Case& c, const char* name)
{
    const fs::path folder = ScratchFolder() / name;
    fs::create_directories(folder);
    for (const char* file : {"_temp.txt", "__temp.txt", "Nicht_angelegt.CSV"})
        fs::remove(folder / file);
    if (c.oldRewindCopy) WriteBytes(folder / "__temp.txt", "alt\r\n");
    const std::string prefix = folder.string() + "/";
    c.settings.Ausgabepfad = FromUtf8(prefix);
    Host host;
    Result r;
    r.outcome = fn(c.sep, merge::MakeMergePaths(merge::ToAnsiPaths(c.settings)),
                   merge::ModeOf(c.settings), c.keys, c.quantities, host);
    for (std::string m : host.messages) {
        for (std::size_t at; (at = m.find(prefix)) != std::string::npos;)
            m.replace(at, prefix.size(), "<out>/");
        r.messages.push_back(m);
    }
    r.closes = host.closes;
    r.output = ReadBytes(folder / "_temp.txt");
    r.side = ReadBytes(folder / "Nicht_angelegt.CSV");
    r.rewind = ReadBytes(folder / "__temp.txt");
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const unsigned flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t marker = rest.find("####");
    const std::string_view master = rest.substr(0, marker);
    const std::string_view records =
        marker == std::string_view::npos ? rest : rest.substr(marker + 4);

    Case c;
    c.sep = static_cast<char>(data[1]);
    c.settings.Trennzeichen = FromAnsi(std::string_view(&c.sep, 1));
    c.settings.Modus = static_cast<int>(flags & 3) - 1;
    c.settings.Anfuehrzeichen = (flags & 4) != 0;
    c.oldRewindCopy = (flags & 32) != 0;
    const fs::path masterPath = ScratchFolder() / "master.csv";
    WriteBytes(masterPath, master);
    c.settings.CSV_Datei = FromUtf8(masterPath.string());

    // The record lists as the merge run fills them from the record file.
    TStringList lines;
    merge::SplitLines(records, lines);
    const String quote = c.settings.Anfuehrzeichen ? u"\"" : u"";
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines[i];
        String key, quantity;
        if (!merge::TakeRecord(line, c.settings.Trennzeichen[0], key, quantity)) continue;
        c.keys.Add(quote + key + quote);
        c.quantities.Add(quote + quantity + quote);
    }

    FormatSettings().DecimalSeparator = flags & 8 ? u',' : u'.';
    const Result reference = RunOne(&ReferenceMerge, c, "ref");
    merge::testing::SetSplitIndexFrom(flags & 16 ? 0 : merge::kSplitIndexFrom);
    const Result indexed = RunOne(&Stammliste_Abgleichen, c, "idx");
    merge::testing::SetSplitIndexFrom(merge::kSplitIndexFrom);

    FUZZ_CHECK(indexed.outcome == reference.outcome);
    FUZZ_CHECK(indexed.messages == reference.messages);
    FUZZ_CHECK(indexed.closes == reference.closes);
    FUZZ_CHECK(indexed.output == reference.output);
    FUZZ_CHECK(indexed.side == reference.side);
    FUZZ_CHECK(indexed.rewind == reference.rewind);
    return 0;
}
