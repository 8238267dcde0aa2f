// Byte-exact merge runs, one row per fixture folder in tests/data/merge/<row>/:
//   options              the run's settings as morvek-abgleich takes them, one option
//                        a line ("--modus 1", "--anfuehrzeichen", "--trennzeichen ,",
//                        "--dezimaltrenner ,"); scripts/check-windows.sh gives them to
//                        the Windows build's program
//   master.csv           the master CSV
//   record.txt           the record file, placed in the output folder as "~Daten.txt"
//   export_before.csv    (optional) the export file before the run
//   rewind_before.txt    (optional) a "__temp.txt" in the output folder before the run
//   side_before.csv      (optional) a "Nicht_angelegt.CSV" there before the run
//   expect_export.csv    (optional) the export file after the run; absent: unchanged
//   expect_side.csv      (optional) "Nicht_angelegt.CSV"; absent: as before the run
//   expect_rewind.txt    (optional) "__temp.txt"; absent: as before the run
//   expect_messages.txt  (optional) the messages shown, one a line (UTF-8, "{out}"
//                        standing for the output folder); absent: none
// Every row ends normally: no fatal message, the record file is in the backup
// folder, the master CSV is unchanged and no merge output is left behind.
#include "merge_support.h"

#include "merge/MergeRun.h"
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace mergetest;

namespace {

const char* const kRows[] = {
    "in_order",
    "key_behind",
    "duplicate_add",
    "duplicate_overwrite",
    "duplicate_subtract",
    "missing_key",
    "last_line_no_break",
    "last_line_lone_cr",
    "further_fields",
    "quoted_match",
    "add_bad_device",
    "subtract_bad_master",
    "both_bad_quoted",
    "overwrite_non_number",
    "mode_none",
    "lf_and_separatorless_lines",
    "empty_key_at_end",
    "all_dropped",
    "empty_record_file",
    "record_lines",
    "record_lines_quoted",
    "comma_separator",
    "quoted_text_cells",
    "bom_master",
    "bom_record",
    "no_record_tab",
    "no_record_utf16",
    // Lists as a spreadsheet exports them, three lines each (sheet_<form>_<mode>_
    // <quoting>): "," or ";" with the decimal comma, Windows-1252 or UTF-8, "quote
    // all text cells" (quoted) or not, merged in every mode with quoting off and on.
    "sheet_comma_ansi_add_plain",
    "sheet_comma_ansi_add_quoting",
    "sheet_comma_ansi_overwrite_plain",
    "sheet_comma_ansi_overwrite_quoting",
    "sheet_comma_ansi_quoted_add_plain",
    "sheet_comma_ansi_quoted_add_quoting",
    "sheet_comma_ansi_quoted_overwrite_plain",
    "sheet_comma_ansi_quoted_overwrite_quoting",
    "sheet_comma_ansi_quoted_subtract_plain",
    "sheet_comma_ansi_quoted_subtract_quoting",
    "sheet_comma_ansi_subtract_plain",
    "sheet_comma_ansi_subtract_quoting",
    "sheet_comma_utf8_quoted_add_plain",
    "sheet_comma_utf8_quoted_add_quoting",
    "sheet_comma_utf8_quoted_overwrite_plain",
    "sheet_comma_utf8_quoted_overwrite_quoting",
    "sheet_comma_utf8_quoted_subtract_plain",
    "sheet_comma_utf8_quoted_subtract_quoting",
    "sheet_semicolon_ansi_quoted_add_plain",
    "sheet_semicolon_ansi_quoted_add_quoting",
    "sheet_semicolon_ansi_quoted_overwrite_plain",
    "sheet_semicolon_ansi_quoted_overwrite_quoting",
    "sheet_semicolon_ansi_quoted_subtract_plain",
    "sheet_semicolon_ansi_quoted_subtract_quoting",
};

// The messages a row expects, "{out}" replaced by the output folder.
std::vector<std::string> ExpectedMessages(const std::optional<std::string>& text,
                                          const std::string& outPrefix)
{
    std::vector<std::string> messages;
    if (!text) return messages;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text->find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = text->substr(start, nl - start);
        for (std::size_t at; (at = line.find("{out}")) != std::string::npos;)
            line.replace(at, 5, outPrefix);
        messages.push_back(line);
    }
    return messages;
}

// Takes a fixture's options into the settings, with morvek-abgleich's defaults for
// what they leave out (mode 0, separator ";"). The decimal separator is required, so
// that no fixture depends on the regional settings of the machine. Empty when they
// are usable, else what is wrong.
std::string ApplyOptions(const std::string& text, MergeSettings& settings, char16_t& decimal)
{
    bool haveDecimal = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const String value =
            space == std::string::npos ? String() : FromUtf8(line.substr(space + 1));
        if (name == "--anfuehrzeichen" && space == std::string::npos) {
            settings.Anfuehrzeichen = true;
        } else if (name == "--modus" &&
                   (value == u"-1" || value == u"0" || value == u"1" || value == u"2")) {
            settings.Modus = std::stoi(ToUtf8(value));
        } else if (name == "--trennzeichen" && value.size() == 1) {
            settings.Trennzeichen = value;
        } else if (name == "--dezimaltrenner" && value.size() == 1) {
            decimal = value[0];
            haveDecimal = true;
        } else {
            return "unusable option line \"" + line + "\"";
        }
    }
    return haveDecimal ? std::string() : "no --dezimaltrenner";
}

class MergeCase : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { FormatSettings().DecimalSeparator = u'.'; }
};

TEST_P(MergeCase, WritesExactBytes)
{
    const fs::path data = DataDir() / GetParam();
    auto fixture = [&](const char* name) { return ReadBytes(data / name); };
    ASSERT_TRUE(fixture("master.csv")) << data;
    ASSERT_TRUE(fixture("options")) << data;

    Scratch dir;
    const std::string master = *fixture("master.csv");
    const std::string record = *fixture("record.txt");
    WriteBytes(dir.Root() / "master.csv", master);
    WriteBytes(dir.Out("~Daten.txt"), record);
    const auto exportBefore = fixture("export_before.csv");
    if (exportBefore) WriteBytes(dir.Root() / "export.csv", *exportBefore);
    const auto rewindBefore = fixture("rewind_before.txt");
    if (rewindBefore) WriteBytes(dir.Out("__temp.txt"), *rewindBefore);
    const auto sideBefore = fixture("side_before.csv");
    if (sideBefore) WriteBytes(dir.Out("Nicht_angelegt.CSV"), *sideBefore);

    MergeSettings settings = dir.Settings();
    char16_t decimal = u'.';
    const std::string problem = ApplyOptions(*fixture("options"), settings, decimal);
    ASSERT_EQ(problem, "") << data / "options";
    FormatSettings().DecimalSeparator = decimal;
    TStringList keys;
    TStringList quantities;
    MergeMemory memory;
    RecordingHost host;
    RunMerge(settings, keys, quantities, memory, host);

    EXPECT_EQ(host.messages, ExpectedMessages(fixture("expect_messages.txt"), dir.OutPrefix()));
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(quantities.Count(), 0);
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
    EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));

    const auto expectExport = fixture("expect_export.csv");
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), expectExport ? expectExport : exportBefore);
    const auto expectSide = fixture("expect_side.csv");
    EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), expectSide ? expectSide : sideBefore);
    const auto expectRewind = fixture("expect_rewind.txt");
    EXPECT_EQ(ReadBytes(dir.Out("__temp.txt")), expectRewind ? expectRewind : rewindBefore);
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeCase, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param); });

// A fixture folder without a row would be run by scripts/check-windows.sh only.
TEST(MergeCases, EveryFixtureFolderHasARow)
{
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(DataDir()))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    EXPECT_EQ(folders, std::set<std::string>(std::begin(kRows), std::end(kRows)));
}

} // namespace
