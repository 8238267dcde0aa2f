// The registry-export text: parsing, writing, names.
#include "platform/registry/regfile.h"
#include "regtest_util.h"

#include <gtest/gtest.h>

using namespace plat::regfile;
using namespace plat::regvalue;

namespace {

const std::string kStart = "Software\\Varnholt\\Morvek_CSV\\Startwerte";

TEST(RegFile, FixtureWithEveryTypeIsWrittenBackByteForByte)
{
    const std::string text = regtest::Fixture("registry/all_types.reg");
    const auto parsed = Parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    EXPECT_EQ(Serialize(parsed.hive), text);

    const Hive& h = parsed.hive;
    EXPECT_EQ(h.FindValue(kStart, "")->AsText(), u"Vorgabe");
    EXPECT_EQ(h.FindValue(kStart, "Pfad")->AsText(), u"C:\\Daten\\Ausgabe\\");
    EXPECT_EQ(h.FindValue(kStart, "Leer")->AsText(), u"");
    EXPECT_EQ(h.FindValue(kStart, "Zitat")->AsText(), u"Er sagte \"Grüß Gott\" – für 5 €");
    EXPECT_EQ(h.FindValue(kStart, "Modus")->AsDword(), 1u);
    EXPECT_EQ(h.FindValue(kStart, "Negativ")->AsDword(), 0xFFFFFFFBu);
    EXPECT_EQ(h.FindValue(kStart, "Erweitert")->AsText(), u"%USERPROFILE%\\Daten");
    EXPECT_EQ(h.FindValue(kStart, "DwordHex")->AsDword(), 42u);
    const Value* list = h.FindValue(kStart, "Liste");
    EXPECT_EQ(list->type, 7u);
    EXPECT_EQ(list->bytes.size(), 24u); // both lines of the continuation
    EXPECT_EQ(h.FindValue(kStart, "Groß")->type, 0xBu);
    EXPECT_EQ(h.FindValue(kStart, "Binär")->bytes,
              (std::vector<std::uint8_t>{0x00, 0xFF, 0x10, 0x7F}));
    EXPECT_FALSE(h.FindValue(kStart, "Binär")->AsText());
    EXPECT_FALSE(h.FindValue(kStart, "Binär")->AsDword());
    EXPECT_FALSE(h.FindValue(kStart, "Pfad")->AsDword());
    EXPECT_FALSE(h.FindValue(kStart, "Modus")->AsText());
}

TEST(RegFile, WrittenValuesReadBackAfterAParse)
{
    Hive h;
    h.SetValue(kStart, Value::Text("Text", "a\\b\"c\" ä € \\\\"));
    h.SetValue(kStart, Value::Dword("Zahl", 0x0000000A));
    h.SetValue(kStart, Value::Hex("Roh", REG_BINARY, {1, 2, 0xAB}));
    h.SetValue(kStart, Value::Hex("Qword", 0xB, {1, 0, 0, 0, 0, 0, 0, 0}));
    const std::string text = Serialize(h);
    EXPECT_NE(text.find("\"Text\"=\"a\\\\b\\\"c\\\" ä € \\\\\\\\\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Zahl\"=dword:0000000a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Roh\"=hex:01,02,ab\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"), std::string::npos) << text;
    EXPECT_EQ(
        text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n", 0),
        0u)
        << text;

    const auto again = Parse(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.hive.FindValue(kStart, "Text")->text, "a\\b\"c\" ä € \\\\");
    EXPECT_EQ(again.hive.FindValue(kStart, "Zahl")->AsDword(), 10u);
    EXPECT_EQ(Serialize(again.hive), text);
}

TEST(RegFile, NamesCompareCaseInsensitivelyAndKeepTheirSpelling)
{
    Hive h;
    h.CreateKey("Software\\Größe");
    EXPECT_TRUE(h.KeyExists("SOFTWARE\\GRÖßE"));
    EXPECT_TRUE(h.KeyExists("software"));
    EXPECT_FALSE(h.KeyExists("Software\\Gross"));
    h.SetValue("software\\größe", Value::Text("Äpfel", "1"));
    h.SetValue("SOFTWARE\\GRÖßE", Value::Dword("äPFEL", 2));
    ASSERT_EQ(h.Keys().size(), 2u);
    const Key& k = h.Keys()[1];
    EXPECT_EQ(k.path, "Software\\Größe");
    ASSERT_EQ(k.values.size(), 1u);
    EXPECT_EQ(k.values[0].name, "Äpfel");
    EXPECT_EQ(k.values[0].AsDword(), 2u);
    EXPECT_TRUE(NamesEqual("Ωmega ЖУК ÿ", "ωMEGA жук Ÿ"));
    EXPECT_FALSE(NamesEqual("Pfad", "Pfade"));
}

TEST(RegFile, KeysCreatedLaterSitBelowTheirParent)
{
    Hive h;
    h.CreateKey("Software\\Varnholt\\Morvek_CSV\\Startwerte");
    h.CreateKey("Software\\Anderer");
    h.CreateKey("Software\\Varnholt\\Morvek_CSV\\Forms\\Form15");
    std::vector<std::string> paths;
    for (const auto& k : h.Keys())
        paths.push_back(k.path);
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Software", "Software\\Varnholt", "Software\\Varnholt\\Morvek_CSV",
                         "Software\\Varnholt\\Morvek_CSV\\Startwerte",
                         "Software\\Varnholt\\Morvek_CSV\\Forms",
                         "Software\\Varnholt\\Morvek_CSV\\Forms\\Form15", "Software\\Anderer"}));
}

TEST(RegFile, TheRootKeyCanHoldValues)
{
    Hive h;
    h.CreateKey("A");
    h.SetValue("", Value::Dword("X", 1));
    const std::string text = Serialize(h);
    EXPECT_EQ(
        text,
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER]\n\"X\"=dword:00000001\n\n"
        "[HKEY_CURRENT_USER\\A]\n\n");
    const auto r = Parse(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.hive.FindValue("", "x")->AsDword(), 1u);
}

TEST(RegFile, AKeyListedOnlyThroughItsSubkeysExists)
{
    const auto r = Parse("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A\\B\\C]\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.hive.KeyExists("A"));
    EXPECT_TRUE(r.hive.KeyExists("a\\b"));
    EXPECT_FALSE(r.hive.KeyExists("A\\B\\C\\D"));
    EXPECT_FALSE(r.hive.KeyExists("A\\BC"));
}

// A CR left at the end of a hex value's line by CR CR LF line ends (or before the
// end of the file) belongs to the line end: writing it back before the line feed
// made the next reading see one CR less, so a file written out and read again was
// written differently the second time.
TEST(RegFile, HexValuesWithStrayCarriageReturnsAreWrittenTheSameEveryTime)
{
    const std::string h = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"CR CR LF", h + "\"X\"=hex:01,02\r\r\n", {1, 2}},
        {"CRs at the end of the file", h + "\"X\"=hex:\r\r", {}},
        {"continuation lines", h + "\"X\"=hex:01,\\\r\r\n  02 \r\r\r\n", {1, 2}},
    };
    for (const auto& c : cases) {
        const auto first = Parse(c.text);
        ASSERT_TRUE(first.ok) << c.what << ": line " << first.line << ": " << first.error;
        const std::string written = Serialize(first.hive);
        const auto again = Parse(written);
        ASSERT_TRUE(again.ok) << c.what << ": " << again.error;
        EXPECT_EQ(again.hive.FindValue("K", "X")->bytes, c.bytes) << c.what;
        EXPECT_EQ(Serialize(again.hive), written) << c.what;
    }
}

struct Accepted {
    const char* what;
    std::string text;
    const char* name;
    std::uint32_t dword;
};

TEST(RegFile, AcceptsWhatExportsAndHandEditsContain)
{
    const std::string h = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    const Accepted cases[] = {
        {"CRLF line ends",
         "Windows Registry Editor Version "
         "5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"X\"=dword:00000007\r\n",
         "X", 7},
        {"byte order mark", "\xEF\xBB\xBF" + h + "\"X\"=dword:00000007\n", "X", 7},
        {"upper-case and short dword", h + "\"X\"=DWORD:A\n", "X", 10},
        {"comment lines", h + "; Kommentar\n\"X\"=dword:00000001\n", "X", 1},
        {"root in other case",
         "Windows Registry Editor Version 5.00\n\n[hkey_current_user\\K]\n\"X\"=dword:2\n", "X", 2},
        {"repeated value: last wins", h + "\"X\"=dword:1\n\"x\"=dword:3\n", "X", 3},
        {"repeated section merges", h + "\"Y\"=dword:1\n\n[HKEY_CURRENT_USER\\k]\n\"X\"=dword:4\n",
         "X", 4},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.text);
        ASSERT_TRUE(r.ok) << c.what << ": line " << r.line << ": " << r.error;
        const Value* v = r.hive.FindValue("K", c.name);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->AsDword(), c.dword) << c.what;
        EXPECT_EQ(r.hive.Keys().size(), 1u) << c.what;
    }
    EXPECT_TRUE(Parse("").ok);
    EXPECT_TRUE(Parse("\n  \n").ok);
}

struct Rejected {
    const char* what;
    std::string body;
    int line;
};

TEST(RegFile, RejectsEverythingElseAndNamesTheLine)
{
    const std::string h = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    const Rejected cases[] = {
        {"other header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n", 1},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"X\"=\"a\"\n", 2},
        {"unescaped backslash", h + "\"X\"=\"C:\\Pfad\"\n", 4},
        {"unterminated text", h + "\"X\"=\"abc\n", 4},
        {"text followed by junk", h + "\"X\"=\"abc\" x\n", 4},
        {"name without quotes", h + "X=\"a\"\n", 4},
        {"missing =", h + "\"X\"\"a\"\n", 4},
        {"dword too long", h + "\"X\"=dword:123456789\n", 4},
        {"dword not hex", h + "\"X\"=dword:12g4\n", 4},
        {"bad hex byte", h + "\"X\"=hex:01,zz\n", 4},
        {"hex byte too long", h + "\"X\"=hex:012\n", 4},
        {"trailing comma", h + "\"X\"=hex:01,\n", 4},
        {"continuation at end", h + "\"X\"=hex:01,\\\n", 4},
        {"unknown type", h + "\"X\"=qword:1\n", 4},
        {"deleted value", h + "\"X\"=-\n", 4},
        {"deleted key", h + "[-HKEY_CURRENT_USER\\K]\n", 4},
        {"other root", h + "[HKEY_LOCAL_MACHINE\\K]\n", 4},
        {"root prefix only", h + "[HKEY_CURRENT_USERX\\K]\n", 4},
        {"empty component", h + "[HKEY_CURRENT_USER\\A\\\\B]\n", 4},
        {"unclosed section", h + "[HKEY_CURRENT_USER\\A\n", 4},
        {"stray line", h + "hallo\n", 4},
        {"invalid UTF-8", h + "\"X\"=\"\xC3\x28\"\n", 4},
        {"Latin-1 byte", h + "\"X\"=\"f\xFCr\"\n", 4},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.body);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_TRUE(r.hive.Keys().empty()) << c.what;
    }
}

TEST(RegFile, KeyPathsAreNormalised)
{
    EXPECT_EQ(NormalizeKeyPath("\\Software\\X\\"), "Software\\X");
    EXPECT_EQ(NormalizeKeyPath(""), "");
    EXPECT_FALSE(NormalizeKeyPath("Software\\\\X"));
}

} // namespace

namespace {

TEST(RegFile, DeletingAKeyTakesItsSubkeysAndNothingBeside)
{
    const auto parsed = Parse("Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n\n"
                              "[HKEY_CURRENT_USER\\A\\B]\n\n"
                              "[HKEY_CURRENT_USER\\A\\B\\C]\n\"y\"=\"1\"\n\n"
                              "[HKEY_CURRENT_USER\\AB]\n\"z\"=\"2\"\n\n"
                              "[HKEY_CURRENT_USER\\D\\E]\n\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    Hive h = parsed.hive;
    EXPECT_FALSE(h.DeleteKey("")) << "the root stays";
    EXPECT_FALSE(h.DeleteKey("A\\X")) << "missing";
    EXPECT_TRUE(h.DeleteKey("a\\b")) << "names compare case-insensitively";
    EXPECT_FALSE(h.KeyExists("A\\B"));
    EXPECT_FALSE(h.KeyExists("A\\B\\C"));
    EXPECT_EQ(h.FindValue("A", "x")->AsDword(), 1u) << "the parent keeps its values";
    EXPECT_TRUE(h.DeleteKey("A"));
    EXPECT_EQ(h.FindValue("AB", "z")->AsText(), u"2") << "a name that only starts alike stays";
    // A key that exists only through its subkeys goes with them.
    EXPECT_TRUE(h.DeleteKey("D"));
    EXPECT_FALSE(h.KeyExists("D"));
    ASSERT_EQ(h.Keys().size(), 1u);
}

} // namespace
