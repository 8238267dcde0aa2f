// The ANSI code page on Windows: the system's own (GetACP), the table for
// Windows-1252, the system's conversions for every other code page, for text and
// for the paths of the file services.
#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/win/win32.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class CodePageWin : public ::testing::Test {
protected:
    ~CodePageWin() override { plat::testing::SetAnsiCodePageForTesting(0); }
};

TEST_F(CodePageWin, ConvertsThroughTheCodePageInUse)
{
    const struct {
        unsigned codePage;
        std::string bytes;
        String text;
    } rows[] = {
        {1252, "\x80\xE4\xDF", u"€äß"},
        {1252, "\x81\x8D", u"\u0081\u008D"}, // undefined bytes keep their C1 codes
        {1251, "\xC4\xE4", u"Дд"},
        {1250, "\xF8\x8A", u"řŠ"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.codePage);
        plat::testing::SetAnsiCodePageForTesting(row.codePage);
        EXPECT_EQ(FromAnsi(row.bytes), row.text);
        EXPECT_EQ(ToAnsi(row.text), row.bytes);
    }
    // A character the code page lacks becomes '?', never a similar one ("a" for "ä").
    plat::testing::SetAnsiCodePageForTesting(1251);
    EXPECT_EQ(ToAnsi(u"ä€Ω"), "?\x88?");
    plat::testing::SetAnsiCodePageForTesting(1252);
    EXPECT_EQ(ToAnsi(u"äД"), "\xE4?");
}

TEST_F(CodePageWin, TheSystemsCodePageIsTheDefault)
{
    plat::testing::SetAnsiCodePageForTesting(0);
    // "ä" in the system's code page, as the system converts it.
    char bytes[8] = {};
    BOOL lost = FALSE;
    const int n =
        ::WideCharToMultiByte(CP_ACP, 0, L"\u00e4", 1, bytes, sizeof bytes, nullptr, &lost);
    ASSERT_GT(n, 0);
    EXPECT_EQ(ToAnsi(u"ä"), lost ? std::string("?") : std::string(bytes, n));
}

TEST_F(CodePageWin, PathsOfTheFileServicesAreInTheCodePage)
{
    testsupport::TScratchFolder dir("morvek-codepage");
    std::ofstream(dir.path() / L"\u0414.txt") << "x"; // "Д.txt"
    const std::string folder = dir.path().string() + "\\";
    plat::testing::SetAnsiCodePageForTesting(1251);
    EXPECT_TRUE(plat::FileExists(folder + "\xC4.txt"));
    AnsiString found;
    ASSERT_TRUE(plat::FindFirstMatch(folder + "*.txt", found));
    EXPECT_EQ(found, "\xC4.txt");
    plat::testing::SetAnsiCodePageForTesting(1252);
    EXPECT_FALSE(plat::FileExists(folder + "\xC4.txt")); // "Ä.txt"
    EXPECT_FALSE(plat::FindFirstMatch(folder + "*.txt", found)) << "a name 1252 cannot spell";
}

} // namespace
