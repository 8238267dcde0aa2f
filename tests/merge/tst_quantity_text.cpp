// The new quantity text of a matched line: the conversions, the quotes, the modes.
#include "merge/QuantityText.h"
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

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

} // namespace
