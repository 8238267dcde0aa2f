// The record file: splitting into lines and taking the record of a line.
#include "merge_support.h"

#include "merge/RecordFile.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

using namespace mergetest;
using namespace std::string_literals;

namespace {

// Each entry of the TStringList that merge::SplitLines fills is turned back into bytes with
// ToAnsi, so every check compares byte strings, and the last case of LineEnds depends on that
// round trip keeping each byte.
std::vector<std::string> Lines(const std::string& bytes)
{
    TStringList list;
    merge::SplitLines(bytes, list);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(ToAnsi(list[i]));
    return out;
}

TEST(RecordFile, LineEnds)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("a\r\n"), (V{"a"}));                   // a final line end starts no line
    // CR LF, a lone LF and a lone CR each end one line, so the CR, then the CR LF, then the LF
    // after "a" give "a", two empty lines and "b".
    EXPECT_EQ(Lines("a\r\r\n\nb"), (V{"a", "", "", "b"})); // empty lines count
    // The s suffix makes a std::string whose length counts past the NUL; a plain literal would
    // stop at the NUL, and "c\nd" would never reach SplitLines.
    EXPECT_EQ(Lines("a\nb\0c\nd"s), (V{"a", "b"}));        // NUL ends the text
    EXPECT_EQ(Lines(""), V{});
    EXPECT_EQ(Lines("\xe4\xfc;1"), (V{"\xe4\xfc;1"})); // bytes round-trip
}

// The record fields key and quantity are checked only where isRecord says TakeRecord accepts the
// line.
struct RecordRow {
    const char16_t* line;
    char16_t sep;
    bool isRecord;
    const char16_t* key;
    const char16_t* quantity;
};

TEST(RecordFile, TakeRecord)
{
    // These rows show that the key ends at the first separator, so "12;7" stays whole as the
    // quantity; the quantity is cut to ten characters; and a backslash in the key is refused
    // unless the backslash is itself the separator.
    const RecordRow rows[] = {
        {u"4711;12", u';', true, u"4711", u"12"},
        {u"4711;123456789012", u';', true, u"4711", u"1234567890"},
        {u"4711;12;7", u';', true, u"4711", u"12;7"},
        {u";5", u';', true, u"", u"5"},
        {u"4711;", u';', true, u"4711", u""},
        {u"4711;5\\x", u';', true, u"4711", u"5\\x"},
        {u"4711", u';', false, u"", u""},
        {u"", u';', false, u"", u""},
        {u"AB\\12;5", u';', false, u"", u""},
        {u"AB\\12", u'\\', true, u"AB", u"12"}, // a backslash separator is a separator
        {u"4711\t 3 ", u'\t', true, u"4711", u" 3 "},
    };
    for (const RecordRow& row : rows) {
        // Both texts start as "-", so a taken record that left one of them unset would fail the
        // comparison.
        String key = u"-";
        String quantity = u"-";
        const bool taken = merge::TakeRecord(row.line, row.sep, key, quantity);
        EXPECT_EQ(taken, row.isRecord) << ToUtf8(row.line);
        if (taken) {
            EXPECT_EQ(key, row.key) << ToUtf8(row.line);
            EXPECT_EQ(quantity, row.quantity) << ToUtf8(row.line);
        }
    }
}

// The lines are the same however the file's bytes arrive: a CR LF, a line or a NUL
// split between two pieces of the reading.
TEST(RecordFile, LinesAcrossPieces)
{
    // The bytes hold CR LF, lone CR and LF, empty lines and a NUL; SplitLines gives nine lines:
    // ab, cd, ef, "", g, the long line, "", x and y, and everything after the NUL is dropped.
    const std::string bytes = "ab\r\ncd\ref\r\rg\nlong line;12345\r\n\nx\ry\0z\n"s;
    const std::vector<std::string> whole = Lines(bytes);
    ASSERT_EQ(whole.size(), 9u);
    // With piece 1 every byte is fed alone, so each CR LF is split between two Feed calls; the
    // largest piece feeds everything at once. Finish follows the last Feed, and each run must
    // match SplitLines on the whole text.
    for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
        merge::RecordLines lines;
        std::vector<std::string> got;
        const auto take = [&](std::string_view line) { got.emplace_back(line); };
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            lines.Feed(std::string_view(bytes).substr(at, piece), take);
        lines.Finish(take);
        EXPECT_EQ(got, whole) << "pieces of " << piece;
    }
}

TEST(RecordFile, LoadTakesTheRecordsOfTheWholeFile)
{
    Scratch dir;
    // "no record" has no separator and "A\B;9" has a backslash in its key, so neither is taken;
    // "4567890123456" is cut to ten characters; "5;" gives an empty quantity; the NUL ends the
    // text, so three records remain.
    WriteBytes(dir.Out("~a.txt"), "1;2\r\nno record\r\n3;4567890123456\nA\\B;9\r5;\0x;1"s);
    TStringList keys, quantities;
    // The stale entry "old" checks that Datei_Laden empties the lists first, since only three
    // entries may remain afterwards.
    keys.Add(u"old");
    const AnsiString path = Utf8ToAnsi(dir.Out("~a.txt").string());
    ASSERT_EQ(Datei_Laden(path, u';', u"\"", keys, quantities), merge::LoadResult::Loaded);
    ASSERT_EQ(keys.Count(), 3);
    ASSERT_EQ(quantities.Count(), 3);
    // Each key and quantity comes back with the third argument, a double quote, on both sides, the
    // empty quantity as well.
    EXPECT_EQ(keys[0], u"\"1\"");
    EXPECT_EQ(quantities[0], u"\"2\"");
    EXPECT_EQ(keys[1], u"\"3\"");
    EXPECT_EQ(quantities[1], u"\"4567890123\"");
    EXPECT_EQ(keys[2], u"\"5\"");
    EXPECT_EQ(quantities[2], u"\"\"");

    // Texts longer than the list's pieces of storage, and empty ones, come back whole.
    const std::string longKey(1000, 'k');
    // The empty quote text leaves the texts bare: ";" gives an empty key and quantity, and the
    // twenty q characters are cut to ten.
    WriteBytes(dir.Out("~b.txt"), ";\r\n" + longKey + ";1\r\n;" + std::string(20, 'q'));
    ASSERT_EQ(Datei_Laden(Utf8ToAnsi(dir.Out("~b.txt").string()), u';', u"", keys, quantities),
              merge::LoadResult::Loaded);
    ASSERT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys[0], u"");
    EXPECT_EQ(quantities[0], u"");
    EXPECT_EQ(keys[1], FromAnsi(longKey));
    EXPECT_EQ(quantities[1], u"1");
    EXPECT_EQ(keys[2], u"");
    EXPECT_EQ(quantities[2], String(10, u'q'));

    // A file that cannot be opened returns NotOpened and still empties lists that held three
    // entries.
    EXPECT_EQ(Datei_Laden(Utf8ToAnsi(dir.Out("~none.txt").string()), u';', u"", keys, quantities),
              merge::LoadResult::NotOpened);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(quantities.Count(), 0);
}

TEST(RecordFile, AReadErrorLeavesTheListsEmpty)
{
    Scratch dir;
    std::string bytes;
    // The 20000 lines add up to far more than 70000 bytes, so the injected read fault hits the
    // middle of the file, after thousands of records have already been split.
    for (int i = 0; i < 20000; ++i)
        bytes += std::to_string(i) + ";1\r\n";
    WriteBytes(dir.Out("~a.txt"), bytes);
    plat::testing::InjectFault(plat::testing::Fault::Read, "~a.txt", 70000);
    TStringList keys, quantities;
    EXPECT_EQ(Datei_Laden(Utf8ToAnsi(dir.Out("~a.txt").string()), u';', u"", keys, quantities),
              merge::LoadResult::ReadFailed);
    // The faults are cleared before the checks, so a failed expectation cannot leave the fault in
    // place for later tests.
    plat::testing::ClearFaults();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(quantities.Count(), 0);
}

TEST(RecordFile, AByteOrderMarkAtTheStartIsNoPartOfTheFirstKey)
{
    // One anywhere else is text like any other.
    Scratch dir;
    // The literal is split so that the hex escape ends at \xBF; otherwise the digits 1 and 3 would
    // join the escape.
    WriteBytes(dir.Out("~b.txt"), "\xEF\xBB\xBF"
                                  "1;2\r\n\xEF\xBB\xBF"
                                  "3;4\r\n");
    TStringList keys, quantities;
    ASSERT_EQ(Datei_Laden(Utf8ToAnsi(dir.Out("~b.txt").string()), u';', u"", keys, quantities),
              merge::LoadResult::Loaded);
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys[0], u"1");
    EXPECT_EQ(keys[1], FromAnsi("\xEF\xBB\xBF"
                                "3"));
}

} // namespace
