// The indexed merge against the pass-by-pass reference on generated cases: the
// merge output, the side file and "__temp.txt" must be the same bytes.
#include "ReferenceMerge.h"
#include "merge_support.h"

#include "merge/MasterIndex.h"
#include "merge/MasterMerge.h"
#include "merge/MergeFiles.h"
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <random>

using namespace mergetest;

namespace {

// Two output folders on a memory file system where there is one (the reference
// renames and syncs at every take-over).
class TwoFolders {
public:
    // The reference and the indexed merge each get their own output folder, "ref" and "idx", while
    // both read the one master.csv at the root that ExpectSame writes.
    TwoFolders() : folder_("morvek-diff", testsupport::MemoryFolderBase()), root_(folder_.path())
    {
        fs::create_directory(root_ / "ref");
        fs::create_directory(root_ / "idx");
    }
    fs::path Folder(const char* name) const { return root_ / name; }
    fs::path Master() const { return root_ / "master.csv"; }

private:
    testsupport::TScratchFolder folder_;
    fs::path root_;
};

// One generated input: keys and quantities are parallel lists of equal length and are stored
// unquoted, since RunOne wraps each in quotes when quoted is set; oldRewindCopy puts an older
// "__temp.txt" in place before the run.
struct Case {
    std::string master;
    std::vector<std::string> keys, quantities; // as the record file gives them
    char sep = ';';
    char16_t decimal = u',';
    bool quoted = false;
    int Modus = 1;
    bool oldRewindCopy = false;
};

struct Result {
    merge::MergeOutcome outcome;
    std::vector<std::string> messages;
    std::optional<std::string> output, side, rewind;
};

using MergeFn = merge::MergeOutcome (*)(char, const merge::MergePaths&, const merge::MergeMode&,
                                        const TStringList&, const TStringList&, IMergeHost&);

// Runs one merge function on a case in the named folder and reads back what it wrote; a file the
// run did not write comes back empty, not as the bytes of an earlier case.
Result RunOne(MergeFn fn, const Case& c, const TwoFolders& dirs, const char* name)
{
    const fs::path folder = dirs.Folder(name);
    // Removing the outputs of the previous case is what lets an absent file compare as absent.
    for (const char* file : {"_temp.txt", "__temp.txt", "Nicht_angelegt.CSV"})
        fs::remove(folder / file);
    if (c.oldRewindCopy) WriteBytes(folder / "__temp.txt", "alt\r\n");
    MergeSettings settings;
    // The separator passes through unsigned char so that a byte above 0x7F becomes its own code
    // unit instead of a sign-extended one.
    settings.Trennzeichen = String(1, static_cast<char16_t>(static_cast<unsigned char>(c.sep)));
    settings.Anfuehrzeichen = c.quoted;
    settings.Modus = c.Modus;
    settings.CSV_Datei = FromUtf8(dirs.Master().string());
    settings.Ausgabepfad = FromUtf8(folder.string() + "/");
    const String quote = c.quoted ? u"\"" : u"";
    TStringList keys, quantities;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        keys.Add(quote + FromAnsi(c.keys[i]) + quote);
        quantities.Add(quote + FromAnsi(c.quantities[i]) + quote);
    }
    RecordingHost host;
    Result r;
    // Both merges get their paths and mode from the same settings, so only the function under test
    // differs.
    r.outcome = fn(c.sep, merge::MakeMergePaths(merge::ToAnsiPaths(settings)),
                   merge::ModeOf(settings), keys, quantities, host);
    r.messages = host.messages;
    r.output = ReadBytes(folder / "_temp.txt");
    r.side = ReadBytes(folder / "Nicht_angelegt.CSV");
    r.rewind = ReadBytes(folder / "__temp.txt");
    return r;
}

// Runs the reference, then the indexed merge, then the indexed merge with its index split on two
// threads, all under the case's decimal separator, and expects all three to agree in outcome,
// messages and every output file.
void ExpectSame(const Case& c, const TwoFolders& dirs, const std::string& label)
{
    WriteBytes(dirs.Master(), c.master);
    FormatSettings().DecimalSeparator = c.decimal;
    const Result ref = RunOne(&ReferenceMerge, c, dirs, "ref");
    const Result idx = RunOne(&Stammliste_Abgleichen, c, dirs, "idx");
    // The same list indexed in two halves on two threads, as a large list is.
    merge::testing::SetSplitIndexFrom(0);
    // This run reuses the "idx" folder; RunOne clears it first.
    const Result split = RunOne(&Stammliste_Abgleichen, c, dirs, "idx");
    // Restoring the default keeps later cases and tests on the unsplit index.
    merge::testing::SetSplitIndexFrom(merge::kSplitIndexFrom);
    FormatSettings().DecimalSeparator = u'.';
    std::string keys;
    for (const std::string& k : c.keys)
        keys += "[" + k + "]";
    SCOPED_TRACE(label + " mode " + std::to_string(c.Modus) + (c.quoted ? " quoted" : "") +
                 " keys " + keys);
    EXPECT_EQ(idx.outcome, ref.outcome);
    EXPECT_EQ(idx.messages, ref.messages);
    EXPECT_EQ(idx.output, ref.output);
    EXPECT_EQ(idx.side, ref.side);
    EXPECT_EQ(idx.rewind, ref.rewind);
    EXPECT_EQ(split.outcome, ref.outcome);
    EXPECT_EQ(split.messages, ref.messages);
    EXPECT_EQ(split.output, ref.output);
    EXPECT_EQ(split.side, ref.side);
    EXPECT_EQ(split.rewind, ref.rewind);
}

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Case Make(int maxLines, int maxKeys)
    {
        Case c;
        const int sepKind = Pick(10);
        // Separator odds: 7 in 10 ';', 2 in 10 ',', 1 in 10 a tab; with ',' the decimal is always
        // '.', so no number holds the separator.
        c.sep = sepKind < 7 ? ';' : sepKind < 9 ? ',' : '\t';
        c.decimal = c.sep == ',' ? u'.' : (Pick(2) ? u',' : u'.');
        c.quoted = Pick(4) == 0;
        // Pick(4) - 1 gives each mode from -1 to 2.
        c.Modus = Pick(4) - 1;
        c.oldRewindCopy = Pick(2) == 0;
        const std::string s(1, c.sep);

        const int lines = Pick(maxLines + 1);
        std::vector<std::string> masterKeys;
        for (int i = 0; i < lines; ++i) {
            std::string line;
            // One line in 20 carries no separator at all.
            if (Pick(20) == 0) {
                line = Pick(2) ? "Kopfzeile" : ""; // no separator
            } else {
                std::string key = Key();
                // With quoting on, four master keys in five are quoted.
                if (c.quoted && Pick(5) != 0)
                    key = "\"" + key + "\""; // quoted master keys match quoted device keys
                masterKeys.push_back(key);
                line = key + s + Quantity(c);
                if (Pick(3) == 0) line += s + "Text " + std::to_string(Pick(100));
                if (Pick(6) == 0) line += s + s + "mehr";
            }
            const bool last = i + 1 == lines;
            const int end = Pick(20);
            // A line before the last ends with CR LF in 15 of 20 draws, LF in 3 and a lone CR in
            // 2; the last line has no ending in 3 of 20.
            line += last && end < 3 ? "" : end < 15 ? "\r\n" : end < 18 ? "\n" : "\r";
            c.master += line;
        }

        const int count = Pick(maxKeys + 1);
        for (int i = 0; i < count; ++i) {
            std::string key;
            const int kind = Pick(10);
            // Six device keys in ten are taken from the master, stripped of their quotes because
            // RunOne adds them again; two repeat the previous key; the rest are "999" or a pool
            // key, either of which may be missing from the master. An empty master or an empty key
            // list sends a draw on to the next branch.
            if (kind < 6 && !masterKeys.empty()) {
                key =
                    masterKeys[static_cast<std::size_t>(Pick(static_cast<int>(masterKeys.size())))];
                if (c.quoted && key.size() >= 2 && key.front() == '"')
                    key = key.substr(1, key.size() - 2);
            } else if (kind < 8 && !c.keys.empty()) {
                key = c.keys.back(); // repeated right away
            } else {
                key = Pick(2) ? "999" : Key();
            }
            c.keys.push_back(key);
            c.quantities.push_back(DeviceQuantity(c));
        }
        return c;
    }

private:
    // Returns 0 to n - 1 inclusive; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string Key()
    {
        // The pool holds the empty key, a key with a space, and "A" and "a", which differ only in
        // case.
        static const char* const pool[] = {"1", "2", "3", "10", "4711", "A", "a", "", "X 1"};
        return pool[Pick(9)];
    }

    std::string Number(const Case& c)
    {
        // The decimal is always ',' or '.', so it fits in one byte.
        const char d = static_cast<char>(c.decimal);
        switch (Pick(8)) {
        case 0:
            return std::to_string(Pick(20));
        case 1:
            return std::to_string(Pick(20)) + d + std::to_string(Pick(10));
        case 2:
            return "-" + std::to_string(Pick(9));
        case 3:
            return std::string("0") + d + "1";
        case 4:
            return "1e3";
        case 5:
            return " 7 ";
        case 6:
            return std::string("1") + d + "00000000000001";
        default:
            return "123456789012345678";
        }
    }

    std::string Quantity(const Case& c)
    {
        switch (Pick(8)) {
        case 0:
            return "abc";
        case 1:
            return "";
        case 2:
            return "\"" + Number(c) + "\"";
        default:
            return Number(c);
        }
    }

    std::string DeviceQuantity(const Case& c)
    {
        std::string q;
        switch (Pick(8)) {
        case 0:
            q = "zehn";
            break;
        case 1:
            q = "";
            break;
        case 2:
            q = "12" + std::string(1, c.sep) + "7";
            break; // runs into a further field
        default:
            q = Number(c);
        }
        // Cutting to ten bytes turns "123456789012345678" into "1234567890" and "1,00000000000001"
        // into "1,00000000".
        return q.substr(0, 10);
    }

    std::mt19937 rng_;
};

// 3000 generated cases in shards, every kShards-th case one shard's: the shards run
// side by side and each stays far inside its time limit on a loaded machine. Each
// shard draws the whole sequence, so the cases are the same whatever their number.
constexpr int kGeneratedCases = 3000;
constexpr int kShards = 6;

class MergeDifferentialGenerated : public ::testing::TestWithParam<int> {};

TEST_P(MergeDifferentialGenerated, Cases)
{
    TwoFolders dirs;
    // The fixed seed gives every shard the same sequence of cases.
    Generator gen(20240611);
    for (int i = 0; i < kGeneratedCases; ++i) {
        const Case c = gen.Make(12, 8);
        if (i % kShards != GetParam()) continue;
        ExpectSame(c, dirs, "case " + std::to_string(i));
        // Stops at the first failing case, so the trace names a single case.
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, MergeDifferentialGenerated, ::testing::Range(0, kShards));

TEST(MergeDifferential, LargerLists)
{
    TwoFolders dirs;
    Generator gen(7);
    for (int i = 0; i < 20; ++i) {
        // Up to 6000 master lines exercise larger indexes, including the split index in
        // ExpectSame.
        ExpectSame(gen.Make(6000, 60), dirs, "large case " + std::to_string(i));
        if (HasFailure()) return;
    }
}

// The double quote as the separator: a field cannot be quoted then, so the overwritten
// quantity is only the empty field after the key, and the fields after it stay.
TEST(MergeDifferential, TheQuoteAsTheSeparatorKeepsTheFieldsAfterTheQuantity)
{
    TwoFolders dirs;
    Case c;
    c.sep = '"';
    c.Modus = 0;
    // Split on the quote, this line's fields are "1", "", ";", "7;" and a last empty one; the key
    // is "1", the quantity is the empty second field, and mode 0 replaces it with "0", giving the
    // output checked below.
    c.master = "1\"\";\"7;\"\r\n";
    c.keys = {"1"};
    c.quantities = {"0"};
    ExpectSame(c, dirs, "quote as separator");
    FormatSettings().DecimalSeparator = c.decimal;
    EXPECT_EQ(RunOne(&Stammliste_Abgleichen, c, dirs, "idx").output, "1\"0\";\"7;\"\r\n");
    FormatSettings().DecimalSeparator = u'.';
}

// Lines cut by the boundary of the read buffer: a CR LF, a lone CR and a key.
TEST(MergeDifferential, LinesAcrossReadBuffers)
{
    TwoFolders dirs;
    // Seven cuts from four bytes before the buffer's end to two after it, each with three line
    // endings, make 21 cases.
    constexpr std::size_t kBuffer = merge::kReadChunk; // the read buffer of the merge
    for (std::size_t cut = kBuffer - 4; cut <= kBuffer + 2; ++cut) {
        for (const char* end : {"\r\n", "\r", "\n"}) {
            Case c;
            std::string filler;
            // Each filler line is 36 bytes, and filling stops at least 40 bytes short of the cut;
            // the "G" line then takes the remaining 5 to 40 bytes, so the filler ends exactly at
            // the cut.
            while (filler.size() + 40 < cut)
                filler += "F;1;" + std::string(30, 'x') + "\r\n";
            filler += "G;" + std::string(cut - filler.size() - 4, '0') + "\r\n"; // ends at cut
            // The record asks for "L" before "K" and for "F", the first line, last, so the merge
            // has to rewind; the final "K;1" has no line ending.
            c.master = filler + "K;5" + end + "L;6" + end + "K;1";
            c.keys = {"L", "K", "K", "F"};
            c.quantities = {"1", "2", "3", "4"};
            // The ending appears in the label as the code of its first byte, 13 or 10.
            ExpectSame(c, dirs, "cut " + std::to_string(cut) + " end " + std::to_string(end[0]));
        }
    }
}

} // namespace
