// Record files and master lists far from what a device writes: several megabytes,
// lines of several megabytes, binary garbage. The run must take exactly the records
// the record file rules give (built here alongside the file) and merge them as the
// pass-by-pass reference does, byte for byte; nothing may be lost.
#include "ReferenceMerge.h"
#include "merge_support.h"

#include "merge/MergeRun.h"
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

using namespace mergetest;

namespace {

constexpr std::size_t kBig = 5 << 20; // a line of 5 MB

// A record file and the records that the record file rules find in it.
struct Records {
    std::string file;
    std::vector<std::string> keys, quantities;

    void Add(const std::string& key, const std::string& rest, const char* end = "\r\n")
    {
        file += key + ";" + rest + end;
        keys.push_back(key);
        quantities.push_back(rest.substr(0, 10)); // the 10 bytes after the separator
    }
    void Drop(const std::string& line, const char* end = "\r\n") { file += line + end; }
};

struct Input {
    std::string master;
    Records records;
    int Modus = 0;
};

std::string Numbered(const char* head, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%06d", head, n);
    return text;
}

// n random bytes, none of them in `banned`.
std::string Bytes(std::mt19937& rng, std::size_t n, std::string_view banned = {})
{
    std::string out;
    out.reserve(n);
    while (out.size() < n) {
        const char c = static_cast<char>(rng() & 0xFF);
        if (banned.find(c) == std::string_view::npos) out += c;
    }
    return out;
}

const char* LineEnd(std::mt19937& rng)
{
    static const char* const ends[] = {"\r\n", "\r", "\n"};
    return ends[rng() % 3];
}

Input ManyRecords()
{
    Input in;
    in.Modus = 1;
    for (int n = 0; n < 400000; ++n) {
        in.master += Numbered("K", n) + ";" + std::to_string(n % 97) + "\r\n";
        in.records.Add(Numbered("K", n), std::to_string(n % 13));
    }
    return in;
}

Input HugeKey()
{
    Input in;
    const std::string key(kBig, 'S');
    in.master = "A;5\r\n" + key + ";3\r\nB;4\r\n";
    in.records.Add("A", "1");
    in.records.Add(key, "9");
    in.records.Add("B", "2");
    return in;
}

Input HugeLinesWithoutRecords()
{
    Input in;
    in.master = "A;0\r\nB;0\r\nC;0\r\n" + std::string(kBig, 'm') + "\r\nD;0";
    in.records.Add("A", "1");
    in.records.Drop(std::string(kBig, 'x'));                   // no separator
    in.records.Drop("AB\\" + std::string(kBig, 'y') + ";1");   // backslash before it
    in.records.Add("B", "123456789" + std::string(kBig, '0')); // its first 10 bytes count
    in.records.Add("C", "3", "");
    return in;
}

Input ManyLinesWithoutRecords()
{
    Input in;
    in.master = "A;0\r\nB;0\r\n";
    for (int n = 0; n < 1500000; ++n) {
        if (n % 500000 == 250000) in.records.Add(n < 500000 ? "A" : "B", std::to_string(n));
        in.records.Drop(n % 2 ? "#" : "");
    }
    return in;
}

// Random bytes as record lines, lines without a record and lines with a backslash
// before the separator, in every line end; a NUL ends the text, and what follows it
// (records too) is not read. The master list is binary as well, with lines for most
// of the keys.
Input BinaryRecordFile()
{
    std::mt19937 rng(4711);
    const std::string_view keyBanned("\r\n\0;\\", 5);
    const std::string_view lineBanned("\r\n\0", 3);
    const std::string_view noSeparator("\r\n\0;", 4);
    Input in;
    in.Modus = 1;
    for (int n = 0; n < 400; ++n) {
        switch (rng() % 4) {
        case 0:
            in.records.Drop(Bytes(rng, rng() % 30, noSeparator), LineEnd(rng));
            break;
        case 1:
            in.records.Drop(Bytes(rng, rng() % 8, noSeparator) + "\\" +
                                Bytes(rng, rng() % 8, noSeparator) + ";" +
                                Bytes(rng, rng() % 8, lineBanned),
                            LineEnd(rng));
            break;
        default: {
            const std::string key = Bytes(rng, 1 + rng() % 12, keyBanned);
            const std::string rest =
                rng() % 2 ? std::to_string(rng() % 1000) : Bytes(rng, rng() % 20, lineBanned);
            in.records.Add(key, rest, LineEnd(rng));
            if (rng() % 5 != 0) in.master += key + ";" + Bytes(rng, rng() % 6, lineBanned) + "\r\n";
        }
        }
        in.master += Bytes(rng, rng() % 300) + "\r\n";
    }
    in.records.file += '\0';
    in.records.file += Bytes(rng, 2000) + "\r\nZ;1\r\n";
    return in;
}

// 5 MB of random bytes with a few key lines among them; indexed in two halves.
Input BinaryMasterList()
{
    std::mt19937 rng(815);
    Input in;
    for (int n = 0; n < 20; ++n) {
        in.master += Bytes(rng, kBig / 20) + "\r\n" + Numbered("Q", n) + ";1\r\n";
        if (n % 7 != 3) in.records.Add(Numbered("Q", n), std::to_string(n));
    }
    in.records.Add("fehlt", "1");
    return in;
}

TEST(MergeLargeInputs, TakesTheRecordsTheRulesGiveAndMergesThemAsTheReference)
{
    const std::pair<const char*, Input (*)()> rows[] = {
        {"several megabytes of records", &ManyRecords},
        {"a key of 5 MB", &HugeKey},
        {"lines of 5 MB", &HugeLinesWithoutRecords},
        {"a million and a half lines without a record", &ManyLinesWithoutRecords},
        {"binary record file", &BinaryRecordFile},
        {"binary master list", &BinaryMasterList},
    };
    for (const auto& [name, make] : rows) {
        SCOPED_TRACE(name);
        const Input in = make();
        Scratch dir;
        WriteBytes(dir.Root() / "master.csv", in.master);
        WriteBytes(dir.Out("~Daten.txt"), in.records.file);
        WriteBytes(dir.Root() / "export.csv", "alt\r\n");
        MergeSettings settings = dir.Settings();
        settings.Modus = in.Modus;
        TStringList keys, quantities;
        MergeMemory memory;
        RecordingHost host;
        RunMerge(settings, keys, quantities, memory, host);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.closes, 0);
        EXPECT_EQ(keys.Count(), 0);
        EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), in.records.file);
        EXPECT_FALSE(fs::exists(dir.Out("~Daten.txt")));
        EXPECT_EQ(ReadBytes(dir.Root() / "master.csv"), in.master);

        // The reference's files beside the run's, on a memory file system where there
        // is one (the reference renames and syncs at every take-over).
        const testsupport::TScratchFolder refFolder("morvek-ref", testsupport::MemoryFolderBase());
        const fs::path& ref = refFolder.path();
        MergeSettings refSettings = settings;
        refSettings.Ausgabepfad = FromUtf8(ref.string() + "/");
        TStringList refKeys, refQuantities;
        for (std::size_t i = 0; i < in.records.keys.size(); ++i) {
            refKeys.Add(FromAnsi(in.records.keys[i]));
            refQuantities.Add(FromAnsi(in.records.quantities[i]));
        }
        RecordingHost refHost;
        ASSERT_EQ(ReferenceMerge(';', merge::MakeMergePaths(merge::ToAnsiPaths(refSettings)),
                                 merge::ModeOf(refSettings), refKeys, refQuantities, refHost),
                  merge::MergeOutcome::Completed);
        // Compared as booleans: a difference would print megabytes.
        EXPECT_TRUE(ReadBytes(dir.Root() / "export.csv") == ReadBytes(ref / "_temp.txt"));
        EXPECT_TRUE(ReadBytes(dir.Out("Nicht_angelegt.CSV")) ==
                    ReadBytes(ref / "Nicht_angelegt.CSV"));
    }
}

} // namespace
