// The new quantity text of a matched line: the conversions, the quotes, the modes.
#include "merge/CsvField.h"
#include "merge/QuantityText.h"
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct QuantityRow {
    const char* what;
    int Modus;
    bool Anfuehrzeichen;
    const char16_t* device; // the Mengen_Liste entry, with the run's quotes
    const char* master;     // the master line's quantity field as it stands
    const char* text;
    bool deviceBad;
    bool masterBad;
};

class QuantityText : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings().DecimalSeparator = u','; }
    void TearDown() override { FormatSettings().DecimalSeparator = u'.'; }
};

TEST_F(QuantityText, QuotesGoOnlyWhereTheyAre)
{
    const QuantityRow rows[] = {
        // A spreadsheet that quotes text cells leaves number cells bare.
        {"bare master number, quoting on", 1, true, u"\"5\"", "150", "\"155\"", false, false},
        {"quoted master number", 1, true, u"\"5\"", "\"10\"", "\"15\"", false, false},
        {"one-digit bare master number", 2, true, u"\"2\"", "7", "\"5\"", false, false},
        {"decimal comma in quotes", 1, true, u"\"1\"", "\"2,5\"", "\"3,5\"", false, false},
        {"opening quote only", 1, true, u"\"5\"", "\"10", "\"5\"", false, true},
        {"closing quote only", 1, true, u"\"5\"", "10\"", "\"5\"", false, true},
        {"a lone quote", 1, true, u"\"5\"", "\"", "\"5\"", false, true},
        {"empty quotes", 1, true, u"\"5\"", "\"\"", "\"5\"", false, true},
        {"thousands separator stays bad", 1, true, u"\"5\"", "\"1.500\"", "\"5\"", false, true},
        {"quoting off: quotes are no number", 1, false, u"5", "\"10\"", "5", false, true},
        {"quoting off: bare number", 1, false, u"5", "150", "155", false, false},
        // The device entry carries the run's own quotes: they always go.
        {"bad device quantity", 1, true, u"\"x\"", "150", "\"150\"", true, false},
        {"both bad", 2, true, u"\"x\"", "\"y\"", "\"0\"", true, true},
        // "Überschreiben" writes the device entry as it stands, converting nothing.
        {"overwrite", 0, true, u"\"abc\"", "150", "\"abc\"", false, false},
    };
    for (const QuantityRow& row : rows) {
        const merge::NewQuantity q =
            merge::NewQuantityText(row.Modus, row.Anfuehrzeichen, ';', row.device, row.master);
        EXPECT_EQ(q.text, row.text) << row.what;
        EXPECT_EQ(q.deviceBad, row.deviceBad) << row.what;
        EXPECT_EQ(q.masterBad, row.masterBad) << row.what;
    }
}

// A list separated by "," with the decimal comma: the field in quotes holds the
// separator; a quote that never closes covers nothing, as before.
TEST(CsvField, TheQuantityFieldRunsToTheSeparatorOutsideItsQuotes)
{
    const std::pair<const char*, std::size_t> rows[] = {
        {"10,x", 2},
        {"\"2,5\",x", 5},
        {"\"2,5\"", 5},
        {"\"a\"\"b,c\",x", 8},  // a doubled quote is the text's
        {"\"2,5\"junk,x", 9},     // the field runs on to the next separator
        {"\"2,5,x", 2},            // never closed: up to the first separator
        {"2\"5,x", 3},             // a quote inside a bare field is the field's
        {"", 0},
        {",x", 0},
    };
    for (const auto& [tail, end] : rows)
        EXPECT_EQ(merge::QuantityFieldEnd(tail, ','), end) << tail;
}

// With the double quote as the separator a quote opens no field: every field runs
// to the next quote, and a text is written as it stands.
TEST(CsvField, TheQuoteAsTheSeparatorQuotesNothing)
{
    EXPECT_EQ(merge::QuantityFieldEnd(";\"7;\"", '"'), 1u);
    EXPECT_EQ(merge::QuantityFieldEnd("\";\"7;\"", '"'), 0u);
    EXPECT_FALSE(merge::QuotesHoldSeparator("\"a\"b\"", '"'));
    EXPECT_EQ(merge::AsField("2\"5", '"'), "2\"5");
}

TEST_F(QuantityText, ATextHoldingTheSeparatorIsWrittenInQuotes)
{
    const QuantityRow rows[] = {
        {"add, quoting off", 1, false, u"2,5", "10", "\"12,5\"", false, false},
        {"add onto a quoted decimal, quoting off", 1, false, u"1", "\"2,5\"", "\"3,5\"", false,
         false},
        {"a whole result stays bare", 1, false, u"2,5", "\"2,5\"", "5", false, false},
        {"quotes without the separator stay no number", 1, false, u"1", "\"2\"", "1", false,
         true},
        {"overwrite, quoting off", 0, false, u"2,5", "10", "\"2,5\"", false, false},
        {"overwrite, quoting on: quoted already", 0, true, u"\"2,5\"", "10", "\"2,5\"", false,
         false},
        {"add, quoting on", 1, true, u"\"2,5\"", "10", "\"12,5\"", false, false},
        {"a quote in the text is doubled", 0, false, u"2\"5,1", "10", "\"2\"\"5,1\"", false,
         false},
    };
    for (const QuantityRow& row : rows) {
        const merge::NewQuantity q =
            merge::NewQuantityText(row.Modus, row.Anfuehrzeichen, ',', row.device, row.master);
        EXPECT_EQ(q.text, row.text) << row.what;
        EXPECT_EQ(q.deviceBad, row.deviceBad) << row.what;
        EXPECT_EQ(q.masterBad, row.masterBad) << row.what;
    }
    // The side file's quantity, too.
    EXPECT_EQ(merge::MissingKeyLine(u"4711", ',', u"2,5"), "4711,\"2,5\"\r\n");
}

} // namespace
