// The record file: splitting into lines and taking the record of a line.
#include "MergeTestSupport.h"

#include "merge/RecordFile.h"
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace mergetest;
using namespace std::string_literals;

namespace {

std::vector<std::string> Lines(const std::string& bytes)
{
    TStringList list;
    merge::SplitLines(bytes, list);
    std::vector<std::string> out;
    for (const String& line : list.Items())
        out.push_back(ToAnsi(line));
    return out;
}

TEST(RecordFile, LineEnds)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("a\r\n"), (V{"a"}));                   // a final line end starts no line
    EXPECT_EQ(Lines("a\r\r\n\nb"), (V{"a", "", "", "b"})); // empty lines count
    EXPECT_EQ(Lines("a\nb\0c\nd"s), (V{"a", "b"}));        // NUL ends the text
    EXPECT_EQ(Lines(""), V{});
    EXPECT_EQ(Lines("\xe4\xfc;1"), (V{"\xe4\xfc;1"})); // bytes round-trip
}

struct RecordRow {
    const char16_t* line;
    char16_t sep;
    bool isRecord;
    const char16_t* key;
    const char16_t* quantity;
};

TEST(RecordFile, TakeRecord)
{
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

TEST(RecordFile, LoadReadsTheWholeFile)
{
    Scratch dir;
    WriteBytes(dir.Out("~a.txt"), "1;2\r\n3;4\0x"s);
    std::unique_ptr<TStringList> lines;
    bool readFailed = true;
    ASSERT_TRUE(Datei_Laden(Utf8ToAnsi(dir.Out("~a.txt").string()), lines, readFailed));
    EXPECT_FALSE(readFailed);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ((*lines)[1], u"3;4");

    lines.reset();
    EXPECT_FALSE(Datei_Laden(Utf8ToAnsi(dir.Out("~none.txt").string()), lines, readFailed));
    EXPECT_FALSE(readFailed);
    EXPECT_FALSE(lines);
}

} // namespace
