// Byte-exact merge runs, one row per fixture folder in tests/data/merge/<row>/:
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
#include "MergeTestSupport.h"

#include "merge/MergeRun.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace mergetest;

namespace {

struct CaseRow {
    const char* name;
    int Modus;
    bool Anfuehrzeichen;
    const char16_t* Trennzeichen;
    char16_t decimal;
};

void PrintTo(const CaseRow& row, std::ostream* os)
{
    *os << row.name;
}

const CaseRow kRows[] = {
    // name                          Modus quoted sep    decimal
    {"in_order", 1, false, u";", u','},
    {"key_behind", 1, false, u";", u','},
    {"duplicate_add", 1, false, u";", u','},
    {"duplicate_overwrite", 0, false, u";", u','},
    {"duplicate_subtract", 2, false, u";", u','},
    {"missing_key", 1, false, u";", u','},
    {"last_line_no_break", 1, false, u";", u','},
    {"last_line_lone_cr", 0, false, u";", u','},
    {"further_fields", 1, false, u";", u','},
    {"quoted_match", 1, true, u";", u','},
    {"add_bad_device", 1, false, u";", u','},
    {"subtract_bad_master", 2, false, u";", u','},
    {"both_bad_quoted", 1, true, u";", u','},
    {"overwrite_non_number", 0, false, u";", u','},
    {"mode_none", -1, false, u";", u','},
    {"lf_and_separatorless_lines", 1, false, u";", u','},
    {"empty_key_at_end", 1, false, u";", u','},
    {"all_dropped", 1, false, u";", u','},
    {"empty_record_file", 1, false, u";", u','},
    {"record_lines", 0, false, u";", u','},
    {"record_lines_quoted", 0, true, u";", u','},
    {"comma_separator", 1, false, u",", u'.'},
    {"quoted_text_cells", 1, true, u";", u','},
    {"bom_master", 1, false, u";", u','},
    {"bom_record", 1, false, u";", u','},
    {"no_record_tab", 1, false, u";", u','},
    {"no_record_utf16", 1, false, u";", u','},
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

class MergeCase : public ::testing::TestWithParam<CaseRow> {
protected:
    void TearDown() override { FormatSettings().DecimalSeparator = u'.'; }
};

TEST_P(MergeCase, WritesExactBytes)
{
    const CaseRow& row = GetParam();
    const fs::path data = DataDir() / row.name;
    auto fixture = [&](const char* name) { return ReadBytes(data / name); };
    ASSERT_TRUE(fixture("master.csv")) << data;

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

    FormatSettings().DecimalSeparator = row.decimal;
    MergeSettings settings = dir.Settings();
    settings.Modus = row.Modus;
    settings.Anfuehrzeichen = row.Anfuehrzeichen;
    settings.Trennzeichen = row.Trennzeichen;
    TStringList keys;
    TStringList quantities;
    RecordingHost host;
    RunMerge(settings, keys, quantities, host);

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
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
