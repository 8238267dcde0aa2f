// The registry-export text: parsing, writing, names.
#include "platform/regstore/regfile.h"
#include "registry_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace plat::regfile;
using namespace plat::regvalue;

namespace {

// The path is relative to HKEY_CURRENT_USER, the root every section header names.
const std::string kStart = "Software\\Varnholt\\Morvek_CSV\\Startwerte";

TEST(RegFile, FixtureWithEveryTypeIsWrittenBackByteForByte)
{
    const std::string text = regtest::Fixture("registry/all_types.reg");
    const auto parsed = Parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    // Serialize reproducing the fixture exactly shows that nothing in it is normalised away by the
    // parse.
    EXPECT_EQ(Serialize(parsed.hive), text);

    const Hive& h = parsed.hive;
    EXPECT_EQ(h.FindValue(kStart, "")->AsText(), u"Vorgabe");
    EXPECT_EQ(h.FindValue(kStart, "Pfad")->AsText(), u"C:\\Daten\\Ausgabe\\");
    EXPECT_EQ(h.FindValue(kStart, "Leer")->AsText(), u"");
    EXPECT_EQ(h.FindValue(kStart, "Zitat")->AsText(), u"Er sagte \"Grüß Gott\" – für 5 €");
    EXPECT_EQ(h.FindValue(kStart, "Modus")->AsDword(), 1u);
    // AsDword gives the stored 32-bit pattern unsigned, so the value reads as 0xFFFFFFFB rather
    // than -5.
    EXPECT_EQ(h.FindValue(kStart, "Negativ")->AsDword(), 0xFFFFFFFBu);
    EXPECT_EQ(h.FindValue(kStart, "Erweitert")->AsText(), u"%USERPROFILE%\\Daten");
    EXPECT_EQ(h.FindValue(kStart, "DwordHex")->AsDword(), 42u);
    const Value* list = h.FindValue(kStart, "Liste");
    EXPECT_EQ(list->type, 7u);
    // 24 bytes from two lines show that a continued hex value is joined before it is stored.
    EXPECT_EQ(list->bytes.size(), 24u); // both lines of the continuation
    EXPECT_EQ(h.FindValue(kStart, "Groß")->type, 0xBu);
    EXPECT_EQ(h.FindValue(kStart, "Binär")->bytes,
              (std::vector<std::uint8_t>{0x00, 0xFF, 0x10, 0x7F}));
    // AsText and AsDword give nothing for a type they do not read. Binary data reads as neither,
    // and text and dword do not read as each other.
    EXPECT_FALSE(h.FindValue(kStart, "Binär")->AsText());
    EXPECT_FALSE(h.FindValue(kStart, "Binär")->AsDword());
    EXPECT_FALSE(h.FindValue(kStart, "Pfad")->AsDword());
    EXPECT_FALSE(h.FindValue(kStart, "Modus")->AsText());
}

TEST(RegFile, WrittenValuesReadBackAfterAParse)
{
    Hive h;
    // The text holds backslashes, quotes and non-ASCII characters. In the output each backslash
    // and quote gets a backslash before it, while ä and € are written as they are.
    h.SetValue(kStart, Value::Text("Text", "a\\b\"c\" ä € \\\\"));
    h.SetValue(kStart, Value::Dword("Zahl", 0x0000000A));
    h.SetValue(kStart, Value::Hex("Roh", REG_BINARY, {1, 2, 0xAB}));
    h.SetValue(kStart, Value::Hex("Qword", 0xB, {1, 0, 0, 0, 0, 0, 0, 0}));
    const std::string text = Serialize(h);
    EXPECT_NE(text.find("\"Text\"=\"a\\\\b\\\"c\\\" ä € \\\\\\\\\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Zahl\"=dword:0000000a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Roh\"=hex:01,02,ab\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"), std::string::npos) << text;
    // The text starts with the version header and a blank line, then a section for Software.
    // Software is written as a key of its own, although only its subkey was set.
    EXPECT_EQ(
        text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n", 0),
        0u)
        << text;

    const auto again = Parse(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.hive.FindValue(kStart, "Text")->text, "a\\b\"c\" ä € \\\\");
    EXPECT_EQ(again.hive.FindValue(kStart, "Zahl")->AsDword(), 10u);
    // Parsing the written text and writing it again gives the same bytes.
    EXPECT_EQ(Serialize(again.hive), text);
}

TEST(RegFile, NamesCompareCaseInsensitivelyAndKeepTheirSpelling)
{
    Hive h;
    h.CreateKey("Software\\Größe");
    // Key names match regardless of case, ä and ß included. Gross does not match Größe.
    EXPECT_TRUE(h.KeyExists("SOFTWARE\\GRÖßE"));
    EXPECT_TRUE(h.KeyExists("software"));
    EXPECT_FALSE(h.KeyExists("Software\\Gross"));
    h.SetValue("software\\größe", Value::Text("Äpfel", "1"));
    h.SetValue("SOFTWARE\\GRÖßE", Value::Dword("äPFEL", 2));
    // Keys() also lists Software, which CreateKey added as the parent.
    ASSERT_EQ(h.Keys().size(), 2u);
    const Key& k = h.Keys()[1];
    EXPECT_EQ(k.path, "Software\\Größe");
    ASSERT_EQ(k.values.size(), 1u);
    // The second write, under other spellings, replaced the text with a dword but kept the value's
    // first spelling and the key's.
    EXPECT_EQ(k.values[0].name, "Äpfel");
    EXPECT_EQ(k.values[0].AsDword(), 2u);
    // Case folding covers Greek, Cyrillic and ÿ as well as plain Latin letters.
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
    // A new key goes after the last key of its parent's subtree, not at the end. So Forms lands
    // after Startwerte and before Anderer, although Anderer was created first.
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
    // The bare root section is written here only because it holds a value; without root values the
    // text goes straight to the first key. A key with no values still gets its header and a blank
    // line.
    EXPECT_EQ(
        text,
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER]\n\"X\"=dword:00000001\n\n"
        "[HKEY_CURRENT_USER\\A]\n\n");
    const auto r = Parse(text);
    ASSERT_TRUE(r.ok) << r.error;
    // The root is looked up by the empty path, and the lower-case name still finds X.
    EXPECT_EQ(r.hive.FindValue("", "x")->AsDword(), 1u);
}

TEST(RegFile, AKeyListedOnlyThroughItsSubkeysExists)
{
    // Only C has a section, yet A and A\B exist through it. Nothing below C exists, and neither
    // does A\BC, which only shares text with A\B.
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
        // Only the first written form is compared with its rewrite; the input with its stray CRs
        // is not expected back.
        const auto first = Parse(c.text);
        ASSERT_TRUE(first.ok) << c.what << ": line " << first.line << ": " << first.error;
        const std::string written = Serialize(first.hive);
        const auto again = Parse(written);
        ASSERT_TRUE(again.ok) << c.what << ": " << again.error;
        EXPECT_EQ(again.hive.FindValue("K", "X")->bytes, c.bytes) << c.what;
        EXPECT_EQ(Serialize(again.hive), written) << c.what;
    }
}

// An input that must parse, with the dword the named value in key K must hold.
struct Accepted {
    const char* what;
    std::string text;
    const char* name;
    std::uint32_t dword;
};

TEST(RegFile, AcceptsWhatExportsAndHandEditsContain)
{
    const std::string h = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    // All of these parse: CR LF line ends, a UTF-8 byte order mark, dword digits in either case
    // and fewer than eight, ';' comment lines, and a root written in another case. A repeated
    // value or section, matched without regard to case, merges into the one already read, and the
    // last value wins.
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
        // There is exactly one key in every case, so a repeated section in another case does not
        // add a second one.
        EXPECT_EQ(r.hive.Keys().size(), 1u) << c.what;
    }
    // Empty text, or text of blank lines only, parses without any header.
    EXPECT_TRUE(Parse("").ok);
    EXPECT_TRUE(Parse("\n  \n").ok);
}

// An input that must fail, with the line the error must name, counted from 1.
struct Rejected {
    const char* what;
    std::string body;
    int line;
};

TEST(RegFile, RejectsEverythingElseAndNamesTheLine)
{
    const std::string h = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    const Rejected cases[] = {
        {"other header", "Windows Registry Editor Version 4.00\n\n[HKEY_CURRENT_USER\\K]\n", 1},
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
        {"empty byte in the list", h + "\"X\"=hex:01,,02\n", 4},
        {"dword with two numbers", h + "\"X\"=dword:1 2\n", 4},
        {"dword without digits", h + "\"X\"=dword: ;1\n", 4},
        {"unknown type", h + "\"X\"=qword:1\n", 4},
        {"deleted value", h + "\"X\"=-\n", 4},
        {"deleted key", h + "[-HKEY_CURRENT_USER\\K]\n", 4},
        {"other root", h + "[HKEY_LOCAL_MACHINE\\K]\n", 4},
        {"root prefix only", h + "[HKEY_CURRENT_USERX\\K]\n", 4},
        {"empty component", h + "[HKEY_CURRENT_USER\\A\\\\B]\n", 4},
        {"unclosed section", h + "[HKEY_CURRENT_USER\\A\n", 4},
        {"stray line", h + "hallo\n", 4},
        // With a UTF-8 mark the file says what it is; without one, bytes that are no
        // UTF-8 are read in the ANSI code page (RegFileForms).
        {"invalid UTF-8 after a UTF-8 mark", "\xEF\xBB\xBF" + h + "\"X\"=\"\xC3\x28\"\n", 4},
        {"deleted value with blanks", h + "\"X\" = -\n", 4},
        {"deleted key with blanks", h + "  [-HKEY_CURRENT_USER\\K]\n", 4},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.body);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        // A failed parse leaves the hive empty, keeping nothing from the lines read before the
        // error.
        EXPECT_TRUE(r.hive.Keys().empty()) << c.what;
    }
}

TEST(RegFile, KeyPathsAreNormalised)
{
    // A leading or trailing backslash is dropped, and a path with an empty component gives
    // nothing.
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
    // The root cannot be deleted, and a missing key gives false. Deleting a key also removes its
    // subkeys, but leaves its parent's values and AB, which only begins like A.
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
    // AB alone remains: A and D went with their subkeys.
    ASSERT_EQ(h.Keys().size(), 1u);
}

} // namespace

namespace {

// The forms in which the registry editor writes and the store has written its files.

const std::string kMorvek = "Software\\Varnholt\\Morvek_CSV";

TEST(RegFileForms, TheRegistryEditorsExportIsReadAndWrittenBackByteForByte)
{
    // As `regedit /E` and `reg export` write it: UTF-16LE, byte order mark, CR LF,
    // a long hex value continued over lines.
    const std::string bytes = regtest::Fixture("registry/regedit_export.reg");
    // The file starts with the UTF-16LE byte order mark FF FE, then 'W' as two bytes, low byte
    // first.
    ASSERT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEW\0", 4));
    // Parse recognises the UTF-16LE form from its mark; the same call reads the UTF-8 texts in the
    // other tests.
    const auto parsed = Parse(bytes);
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    const Hive& h = parsed.hive;
    EXPECT_EQ(h.FindValue(kStart, "CSV_Datei")->AsText(), u"C:\\Daten\\Stammdaten März.csv");
    EXPECT_EQ(h.FindValue(kStart, "Export_Datei")->AsText(), u"C:\\Daten\\Export Größe €.csv");
    // AsText returns the text as stored, with %LOCALAPPDATA% not expanded.
    EXPECT_EQ(h.FindValue(kStart, "InstallDir")->AsText(), u"%LOCALAPPDATA%\\Programs\\Morvek CSV");
    EXPECT_EQ(h.FindValue(kStart, "Pfad")->AsText(), u"C:\\Daten\\Ausgabe\\");
    EXPECT_EQ(h.FindValue(kStart, "Trennzeichen")->AsText(), u";");
    EXPECT_EQ(h.FindValue(kStart, "Nur_Geraet")->AsDword(), 0u);
    EXPECT_EQ(h.FindValue(kStart, "Modus")->AsDword(), 1u);
    // FindKey also finds the parent key of Startwerte.
    EXPECT_TRUE(h.FindKey(kMorvek));
    // SerializeFile must reproduce the editor's bytes exactly, including the hex value continued
    // over lines.
    EXPECT_EQ(SerializeFile(h), bytes);
}

TEST(RegFileForms, TheOlderFormIsReadInTheAnsiCodePage)
{
    // "REGEDIT4": Windows-1252 text, and hex(2) data as ANSI bytes with their NUL.
    const auto parsed = Parse(regtest::Fixture("registry/regedit4.reg"));
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    const Hive& h = parsed.hive;
    EXPECT_EQ(h.FindValue(kStart, "CSV_Datei")->AsText(), u"C:\\Daten\\Stammdaten März.csv");
    EXPECT_EQ(h.FindValue(kStart, "Export_Datei")->AsText(), u"C:\\Daten\\Export Größe €.csv");
    EXPECT_EQ(h.FindValue(kStart, "Modus")->AsDword(), 1u);
    const Value* dir = h.FindValue(kStart, "InstallDir");
    // The value keeps its expandable type; its ANSI bytes are converted so the text reads as
    // C:\März.
    EXPECT_EQ(dir->type, REG_EXPAND_SZ);
    EXPECT_EQ(dir->AsText(), u"C:\\März");
    // Written in the current form, the data are UTF-16LE as the editor imports them.
    const std::string text = Serialize(h);
    // The current header is written, whichever form was read.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    // The seven characters become two bytes each, low byte first, and a NUL pair ends the data: 16
    // bytes in all.
    EXPECT_NE(text.find("\"InstallDir\"=hex(2):43,00,3a,00,5c,00,4d,00,e4,00,72,00,7a,00,00,00\n"),
              std::string::npos)
        << text;
    const auto again = Parse(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.hive.FindValue(kStart, "InstallDir")->AsText(), u"C:\\März");
}

TEST(RegFileForms, WinesLineBreakEscapesAreReadAndWrittenInHexForm)
{
    // Wine's registry editor exports a text with a line break as "a\r\nb".
    const auto parsed = Parse(regtest::Fixture("registry/wine_line_break.reg"));
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    const Value* v = parsed.hive.FindValue(kStart, "Lockup_Geraet");
    EXPECT_EQ(v->type, REG_SZ);
    // The escape \r\n inside the quoted text becomes a real CR LF in the value.
    EXPECT_EQ(v->AsText(), u"\\Lock\r\nzweite");
    const std::string text = Serialize(parsed.hive);
    // A text holding a line break is written as hex(1) data, so the quoted form never carries one.
    // The parse after it restores the same text.
    EXPECT_NE(text.find("\"Lockup_Geraet\"=hex(1):5c,00,4c,00,"), std::string::npos) << text;
    const auto again = Parse(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.hive.FindValue(kStart, "Lockup_Geraet")->AsText(), u"\\Lock\r\nzweite");
    // A name cannot hold a line break in any form the file is written in.
    const auto name = Parse(std::string(kHeader) + "\n\n[HKEY_CURRENT_USER\\K]\n\"a\\nb\"=\"1\"\n");
    EXPECT_FALSE(name.ok);
    EXPECT_EQ(name.line, 4);
}

// The UTF-16LE form of a text, with the byte order mark.
std::string Utf16(std::u16string_view text)
{
    // The mark FF FE comes first, then each code unit low byte first. A character above U+FFFF is
    // already two surrogate units in the u16string, so it needs no special case.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(RegFileForms, TheFileFormIsUtf16WithMarkAndCrLf)
{
    Hive h;
    h.SetValue(kStart, Value::Text("CSV_Datei", "Stammdaten März.csv"));
    // These four UTF-8 bytes make one character above U+FFFF, which becomes a surrogate pair in
    // the expected UTF-16.
    h.SetValue(kStart, Value::Text("Lachen", "\xF0\x9F\x98\x80")); // above U+FFFF
    const auto bytes = SerializeFile(h);
    ASSERT_TRUE(bytes);
    // The layout is that of Serialize, with every ancestor section, but with CR LF line ends and
    // in UTF-16LE after the mark.
    EXPECT_EQ(*bytes, Utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                            u"[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                            u"[HKEY_CURRENT_USER\\Software\\Varnholt]\r\n\r\n"
                            u"[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV]\r\n\r\n"
                            u"[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\r\n"
                            u"\"CSV_Datei\"=\"Stammdaten März.csv\"\r\n"
                            u"\"Lachen\"=\"\U0001F600\"\r\n\r\n"));
    const auto again = Parse(*bytes);
    ASSERT_TRUE(again.ok) << again.error;
    // Reading the file form back gives a hive whose UTF-8 text equals the original's.
    EXPECT_EQ(Serialize(again.hive), Serialize(h));
    EXPECT_FALSE(FileBytes("\xC3\x28")) << "no UTF-8: nothing to write";
}

struct BrokenUtf16 {
    const char* what;
    std::string bytes;
    int line;
};

TEST(RegFileForms, BrokenUtf16IsRefusedWithItsLine)
{
    const std::u16string head =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";
    const BrokenUtf16 cases[] = {
        {"odd length", Utf16(head + u"\"X\"=\"a\"\r\n") + "x", 5},
        {"lone high surrogate", Utf16(head + u"\"X\"=\"" + char16_t(0xD83D) + u"\"\r\n"), 4},
        {"lone low surrogate", Utf16(head + u"\"X\"=\"" + char16_t(0xDE00) + u"\"\r\n"), 4},
        {"high surrogate at the end", Utf16(head + char16_t(0xD83D)), 4},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_EQ(r.error, "kein gültiges UTF-16") << c.what;
    }
}

} // namespace

// Files as people edit them, each form a file in tests/data/registry/hand_edited/,
// with the values the registry editor imports from it.
struct EditedForm {
    const char* file;
    const char* name; // in the key Startwerte
    // Only the fields a row sets are checked: the dword, the text, and the bytes when non-empty,
    // with the type then expected to be binary.
    std::optional<std::uint32_t> dword;
    std::optional<std::u16string> text;
    std::vector<std::uint8_t> bytes; // a hex: value's data
};

TEST(RegFileForms, FormsOfHandEditedFilesReadAsTheEditorImportsThem)
{
    using Bytes = std::vector<std::uint8_t>;
    // Several rows read the same file, each checking one value of the Startwerte key in it.
    const EditedForm forms[] = {
        {"blanks_before_names", "Modus", 1u, {}, {}},
        {"blanks_before_names", "Pfad", {}, u"C:\\Daten\\", {}},
        {"blanks_before_key", "Modus", 1u, {}, {}},
        {"blanks_around_equals", "Modus", 1u, {}, {}},
        {"blanks_around_equals", "Pfad", {}, u"C:\\Daten\\", {}},
        {"blanks_around_equals", "", {}, u"Vorgabe", {}},
        {"blanks_after_dword", "Modus", 1u, {}, {}},
        {"blanks_after_dword", "Nur_Geraet", 0u, {}, {}},
        {"hash_comment", "Modus", 1u, {}, {}},
        {"comment_after_value", "Modus", 1u, {}, {}},
        {"comment_after_value", "Pfad", {}, u"C:\\Daten\\", {}},
        {"comment_after_value", "Daten", {}, {}, Bytes{1, 2}},
        {"trailing_comma", "Daten", {}, {}, Bytes{1, 2}},
        {"comment_after_continuation", "Daten", {}, {}, Bytes{1, 2, 3}},
        {"lines_between_continuations", "Daten", {}, {}, Bytes{1, 2, 3}},
        {"continuation_at_end", "Daten", {}, {}, Bytes{1, 2}},
        {"blanks_before_header", "Modus", 1u, {}, {}},
        {"blanks_before_regedit4", "Pfad", {}, u"C:\\März\\", {}},
    };
    for (const EditedForm& form : forms) {
        const std::string file = std::string("registry/hand_edited/") + form.file + ".reg";
        const auto parsed = Parse(regtest::Fixture(file));
        ASSERT_TRUE(parsed.ok) << file << ": line " << parsed.line << ": " << parsed.error;
        // A parsed hive lists only keys that have a section in the text, while their ancestors
        // exist through them. So one section gives one key.
        EXPECT_EQ(parsed.hive.Keys().size(), 1u) << file;
        const Value* v = parsed.hive.FindValue(kStart, form.name);
        ASSERT_NE(v, nullptr) << file << " " << form.name;
        if (form.dword) {
            EXPECT_EQ(v->AsDword(), form.dword) << file;
        }
        if (form.text) {
            EXPECT_EQ(v->AsText(), form.text) << file;
        }
        if (!form.bytes.empty()) {
            EXPECT_EQ(v->type, REG_BINARY) << file;
            EXPECT_EQ(v->bytes, form.bytes) << file;
        }
        // Written back in the export's form, the file reads the same and is written
        // again byte for byte.
        const auto again = Parse(Serialize(parsed.hive));
        ASSERT_TRUE(again.ok) << file << ": " << again.error;
        EXPECT_EQ(Serialize(again.hive), Serialize(parsed.hive)) << file;
        const Value* back = again.hive.FindValue(kStart, form.name);
        ASSERT_NE(back, nullptr) << file;
        EXPECT_EQ(back->bytes, v->bytes) << file;
    }
}

TEST(RegFileForms, AFileSavedAsAnsiIsReadInTheAnsiCodePage)
{
    // Notepad's "ANSI": Windows-1252 bytes, CR LF, no byte order mark, version 5.
    const auto parsed = Parse(regtest::Fixture("registry/notepad_ansi.reg"));
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.error;
    const Hive& h = parsed.hive;
    EXPECT_EQ(h.FindValue(kStart, "CSV_Datei")->AsText(), u"C:\\Daten\\Stammdaten März.csv");
    EXPECT_EQ(h.FindValue(kStart, "Export_Datei")->AsText(), u"C:\\Daten\\Export Größe €.csv");
    EXPECT_EQ(h.FindValue(kStart, "Modus")->AsDword(), 1u);
    // A file without a mark that is UTF-8 stays UTF-8 (what the store wrote before).
    const auto utf8 = Parse("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n"
                            "\"X\"=\"M\xC3\xA4rz\"\n");
    ASSERT_TRUE(utf8.ok) << utf8.error;
    // C3 A4 is valid UTF-8, so the text reads as März without the code page being used.
    EXPECT_EQ(utf8.hive.FindValue("K", "X")->AsText(), u"März");
}

TEST(RegFileForms, ATextHoldingANulIsWrittenInHexForm)
{
    std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"X\"=\"a";
    // The NUL is appended as a char, so the std::string keeps it; a C string would end there.
    text += '\0';
    text += "b\"\n";
    const auto parsed = Parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const std::string written = Serialize(parsed.hive);
    // With a NUL inside, the text is written as hex(1): the three characters and a terminating
    // NUL, each as two bytes.
    EXPECT_NE(written.find("\"X\"=hex(1):61,00,00,00,62,00,00,00\n"), std::string::npos) << written;
}

TEST(RegFile, ImportSetsValuesAndListsOnlyTheKeysOfTheFile)
{
    // The store holds A with X and Y. The file writes x in lower case and adds a key 5001
    // components deep.
    Hive store(std::vector<Key>{Key{"A", {Value::Text("X", "alt"), Value::Dword("Y", 1)}}});
    std::string deep = "K";
    for (int i = 0; i < 5000; ++i)
        deep += "\\K";
    Hive file(std::vector<Key>{Key{"a", {Value::Text("x", "neu")}}, Key{deep, {Value::Dword("Z", 2)}}});
    store.Import(file);
    // Keys() counts only A and the deep key; the 5000 keys above it exist through it, as the
    // KeyExists check shows.
    ASSERT_EQ(store.Keys().size(), 2u); // the keys above the deep one exist through it
    EXPECT_EQ(store.FindValue("A", "X")->text, "neu");
    // The file's value replaces the data of X, but the stored spelling stays, and Y, which the
    // file lacks, stays too.
    EXPECT_EQ(store.FindValue("A", "X")->name, "X"); // the stored spelling stays
    EXPECT_EQ(store.FindValue("A", "Y")->AsDword(), 1u);
    EXPECT_EQ(store.FindValue(deep, "Z")->AsDword(), 2u);
    EXPECT_TRUE(store.KeyExists("K\\K\\K"));
}
