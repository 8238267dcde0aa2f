/*
 * Checks the conversion between text and double under the decimal separator held in
 * FormatSettings(). TryStrToFloat, StrToFloat and FloatToStr all take the separator from there.
 * The fixture sets it to ',' before each test and restores the whole settings object afterwards,
 * so a test may change it freely.
 */
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Numbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = FormatSettings();
        FormatSettings().DecimalSeparator = u',';
    }
    void TearDown() override { FormatSettings() = saved_; }
    TFormatSettings saved_;
};

} // namespace

TEST_F(Numbers, TextToNumber)
{
    struct Row {
        const char16_t* text;
        bool ok;
        double value;
    };
    // These rows are accepted: surrounding blanks, a sign, a separator at either end, and an
    // exponent with either letter case and a sign. These are rejected: empty or blank text, '.'
    // while ',' is set, grouping, a second separator, trailing letters, a bare or missing
    // exponent, a blank after the sign, and 1e999, which does not fit in a double.
    const Row rows[] = {
        {u"12", true, 12},      {u"  -2,5 ", true, -2.5}, {u"+3", true, 3},
        {u"0,1", true, 0.1},    {u",5", true, 0.5},       {u"5,", true, 5},
        {u"1E3", true, 1000},   {u"1,5e-2", true, 0.015}, {u"2e+2", true, 200},
        {u"", false, 0},        {u"   ", false, 0},       {u"1.5", false, 0},
        {u"1.000,5", false, 0}, {u"1,2,3", false, 0},     {u"abc", false, 0},
        {u"12x", false, 0},     {u"E5", false, 0},        {u"1e", false, 0},
        {u"- 1", false, 0},     {u"1e999", false, 0},     {u"Menge", false, 0},
    };
    for (const Row& row : rows) {
        // The value starts at -1, so a success that left it untouched would fail the comparison;
        // after a failure the value is not checked.
        double value = -1;
        const String text = row.text;
        EXPECT_EQ(TryStrToFloat(text, value), row.ok) << std::string(text.begin(), text.end());
        if (row.ok) {
            EXPECT_DOUBLE_EQ(value, row.value);
        }
    }
    EXPECT_THROW(StrToFloat(u"x"), EConvertError);
}

TEST_F(Numbers, TheSeparatorFollowsTheRegionalSettings)
{
    FormatSettings().DecimalSeparator = u'.';
    double value = 0;
    EXPECT_TRUE(TryStrToFloat(u"2.5", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_FALSE(TryStrToFloat(u"2,5", value));
    EXPECT_EQ(FloatToStr(0.1 + 0.2), u"0.3");
}

TEST_F(Numbers, NumberToTextInTheGeneralFormat)
{
    struct Row {
        double value;
        const char16_t* text;
    };
    // Up to 15 significant digits print in plain form, and longer values use the exponent form.
    // Values below 1E-5 also use the exponent form, with no padding and no plus sign. For example,
    // 999999999999999.9 rounds to 15 digits and becomes 1E15, 0.1 + 0.2 shows as 0,3, and -0.0
    // prints as 0.
    const Row rows[] = {
        {8.0 + 2.0, u"10"},
        {2.5 + 1, u"3,5"},
        {0.1 + 0.2, u"0,3"},
        {5.0, u"5"},
        {3.0 - 5.0, u"-2"},
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.0 / 3.0, u"0,333333333333333"},
        {123456789012345.0, u"123456789012345"},
        {1234567890123456.0, u"1,23456789012346E15"},
        {1e20, u"1E20"},
        {0.00001, u"0,00001"},
        {0.000001, u"1E-6"},
        {-1.5e-7, u"-1,5E-7"},
        {100.25, u"100,25"},
        {999999999999999.9, u"1E15"},
        {INFINITY, u"INF"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FloatToStr(row.value), row.text) << row.value;
}
