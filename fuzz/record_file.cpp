// The record file loader on any bytes. The lines must be the text up to the first
// NUL cut at CR LF, a lone CR and a lone LF (no line holds a CR, LF or NUL; a line
// end at the very end starts no further line); a record taken from a line is key,
// separator and up to ten characters of it. The master list's line splitter, fed
// the same bytes in small pieces, must cut them into the same lines at the right
// offsets.
#include "FuzzScratch.h"

#include "merge/LineSplitter.h"
#include "merge/RecordFile.h"
#include "platform/core/codepage.h"

#include <cstdint>
#include <vector>

namespace {

using namespace fuzzsupport;

struct Line {
    std::string_view text;
    std::size_t offset;
};

// The line rule, written out plainly.
std::vector<Line> ExpectedLines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0, i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            ++i;
            continue;
        }
        lines.push_back({bytes.substr(start, i - start), start});
        i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) lines.push_back({bytes.substr(start), start});
    return lines;
}

void CheckRecords(const TStringList& lines, char16_t sep)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines[i];
        String key, quantity;
        const std::size_t stop = line.find_first_of(String{sep, u'\\'});
        const bool isRecord = stop != String::npos && line[stop] == sep;
        FUZZ_CHECK(merge::TakeRecord(line, sep, key, quantity) == isRecord);
        if (!isRecord) continue;
        FUZZ_CHECK(key == line.substr(0, stop));
        FUZZ_CHECK(quantity == line.substr(stop + 1, 10));
    }
}

// The loader reads the file piece by piece and keeps the records of its lines.
void CheckLoader(std::string_view bytes)
{
    const fs::path file = ScratchFolder() / "~Inventur.txt";
    WriteBytes(file, bytes);
    TStringList lines;
    merge::SplitLines(bytes, lines);

    const std::vector<Line> expected = ExpectedLines(bytes.substr(0, bytes.find('\0')));
    FUZZ_CHECK(lines.Count() == static_cast<int>(expected.size()));
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines[i];
        FUZZ_CHECK(line.find_first_of(String(u"\r\n\0", 3)) == String::npos);
        FUZZ_CHECK(ToAnsi(line) == expected[static_cast<std::size_t>(i)].text);
    }
    // Separators as users set them, and the first byte as one taken at random.
    for (const char sep : {';', ',', '\t', bytes.empty() ? '\\' : bytes[0]}) {
        const char16_t sepChar = FromAnsi(std::string_view(&sep, 1))[0];
        CheckRecords(lines, sepChar);
        TStringList keys, quantities;
        FUZZ_CHECK(Datei_Laden(Utf8ToAnsi(file.string()), sepChar, u"", keys, quantities) ==
                   merge::LoadResult::Loaded);
        FUZZ_CHECK(keys.Count() == quantities.Count());
        int record = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            String key, quantity;
            if (!merge::TakeRecord(lines[i], sepChar, key, quantity)) continue;
            FUZZ_CHECK(record < keys.Count() && keys[record] == key &&
                       quantities[record] == quantity);
            ++record;
        }
        FUZZ_CHECK(record == keys.Count());
    }
}

// The master list's splitter takes NUL as an ordinary byte; its reads here deliver
// 1 to 16 bytes at a time, so line ends fall at every place of its buffer.
void CheckMasterSplitter(std::string_view bytes)
{
    std::size_t pos = 0, step = 0;
    merge::LineSplitter splitter(
        [&](char* buffer, std::size_t n) -> std::int64_t {
            const std::size_t piece = 1 + (step++ * 7 + bytes.size()) % 16;
            const std::size_t count = std::min({n, piece, bytes.size() - pos});
            std::copy_n(bytes.data() + pos, count, buffer);
            pos += count;
            return static_cast<std::int64_t>(count);
        },
        0, bytes.size());
    const std::vector<Line> expected = ExpectedLines(bytes);
    std::size_t index = 0;
    merge::MasterLine line;
    while (splitter.Next(line)) {
        FUZZ_CHECK(index < expected.size());
        FUZZ_CHECK(line.content == expected[index].text);
        FUZZ_CHECK(line.offset == expected[index].offset);
        ++index;
    }
    FUZZ_CHECK(!splitter.Failed());
    FUZZ_CHECK(index == expected.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLoader(bytes);
    CheckMasterSplitter(bytes);
    return 0;
}
