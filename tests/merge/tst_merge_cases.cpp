// Byte-exact merge runs, one row per fixture folder in tests/data/merge/<row>/:
//   master.csv           the master CSV
//   record.txt           the record file, placed in the output folder as "~Daten.txt"
//   export_before.csv    (optional) the export file before the run
//   rewind_before.txt    (optional) a "__temp.txt" in the output folder before the run
//   expect_export.csv    (optional) the export file after the run; absent: unchanged
//   expect_side.csv      (optional) "Nicht_angelegt.CSV"; absent: not created
//   expect_rewind.txt    (optional) "__temp.txt"; absent: as before the run
// Every row ends normally: no message, the record file is in the backup folder,
// the master CSV is unchanged and no merge output is left behind.
#include "MergeTestSupport.h"

#include "merge/MergeRun.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <ostream>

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
};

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

    FormatSettings().DecimalSeparator = row.decimal;
    MergeSettings settings = dir.Settings();
    settings.Modus = row.Modus;
    settings.Anfuehrzeichen = row.Anfuehrzeichen;
    settings.Trennzeichen = row.Trennzeichen;
    TStringList keys;
    TStringList quantities;
    RecordingHost host;
    RunMerge(settings, keys, quantities, host);

    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(quantities.Count(), 0);
    EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), master);
    EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
    EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), record);
    EXPECT_FALSE(fs::exists(dir.Out("_temp.txt")));

    const auto expectExport = fixture("expect_export.csv");
    EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), expectExport ? expectExport : exportBefore);
    EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), fixture("expect_side.csv"));
    const auto expectRewind = fixture("expect_rewind.txt");
    EXPECT_EQ(ReadBytes(dir.Out("__temp.txt")), expectRewind ? expectRewind : rewindBefore);
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeCase, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
