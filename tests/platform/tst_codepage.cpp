/*
 * Checks the ANSI conversions: every byte survives FromAnsi/ToAnsi and AnsiToUtf8/Utf8ToAnsi,
 * Windows-1252 characters map both ways, and characters outside the code page become one '?'.
 */
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteSurvivesTheRoundTripThroughControlText)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, MapsTheWindows1252Characters)
{
    EXPECT_EQ(FromAnsi("\x80\xE4\x9F"), u"\u20AC\u00E4\u0178");
    EXPECT_EQ(ToAnsi(u"Gerät €"), "Ger\xE4t \x80");
    // Characters outside the code page, a surrogate pair among them, become one '?'.
    EXPECT_EQ(ToAnsi(u"a\u4E2Db\U0001F600c"), "a?b?c");
    EXPECT_EQ(AnsiToUtf8("\xDC"), "\xC3\x9C");
}

TEST(CodePage, Utf8RoundTrip)
{
    String text = u"Überschreiben \u20AC \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // An invalid UTF-8 byte decodes to U+FFFD, and the "a" after it is kept.
    EXPECT_EQ(FromUtf8("\xFF"
                       "a"),
              u"\uFFFD"
              u"a");
}
