// The device transfer when its surroundings fail: a full disk and read-only folders
// on the PC side. A record file is never lost: it stays on the device or lies
// complete in the backup folder; a working copy is complete or not there at all.
#include "device_support.h"
#include "restricted_child_posix.h"

#include "device/GelmarLibrary.h"
#include "device/Transfer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace devtest;

namespace {

const std::string kBackup = std::string("~") + kFixedStamp + ".txt";

// About 2 MB of records.
std::string LargeRecordFile()
{
    std::string records;
    for (int n = 0; records.size() < (2u << 20); ++n)
        records += std::to_string(100000 + n) + ";1\r\n";
    return records;
}

// How many files in the folder hold exactly these bytes.
int Holding(const fs::path& folder, const std::string& bytes)
{
    int count = 0;
    for (const std::string& name : Names(folder))
        count += ReadBytes(folder / name) == bytes;
    return count;
}

class TransferSurroundings : public ::testing::Test {
protected:
    TransferSurroundings()
    {
        backup = dir.path() / "Sicherung";
        output = dir.path() / "Ausgabe";
        fs::create_directories(backup);
        fs::create_directories(output);
        settings.Source_Datei = u"\\Daten\\~Inventur.txt";
        settings.Sicherungspfad = Text(backup, "/");
        settings.Ausgabepfad = Text(output, "/");
    }

    // One cycle in a child process under the restriction; the messages it showed, or
    // nothing with `why` set when the restriction cannot be had here.
    bool RunRestricted(IGelmar& library, const testsupport::Restriction& restriction,
                       std::vector<std::string>& messages, std::string& why)
    {
        const testsupport::Outcome outcome = testsupport::Run(restriction, [&] {
            CallLog log;
            RecordingHost host(log);
            TransferBuffers buffers;
            TransferMemory memory;
            RunTransfer(settings, library, buffers, memory, host);
            std::vector<std::string> shown;
            for (const String& text : host.messages)
                shown.push_back(ToUtf8(text));
            return shown;
        });
        why = outcome.reason;
        if (outcome.refused) return false;
        EXPECT_TRUE(outcome.ran) << outcome.reason;
        messages = outcome.lines;
        return true;
    }

    TempDir dir;
    FixedClock clock;
    fs::path backup, output;
    TransferSettings settings;
};

// With the stand-in library and a device folder: a file size limit below the record
// file's size, or a read-only backup or output folder.
TEST_F(TransferSurroundings, StandInDeviceKeepsOrBackupHoldsTheRecordFile)
{
    struct Row {
        const char* name;
        std::int64_t limit;
        const char* readOnly; // folder below the temporary folder, or nullptr
        bool fetched;         // the backup copy is complete and the device emptied
    };
    const Row rows[] = {
        {"full disk", 1 << 20, nullptr, false},
        {"read-only backup folder", -1, "Sicherung", false},
        // No working copy: the device keeps the record file (it would be left in the
        // backup folder only, never merged).
        {"read-only output folder", -1, "Ausgabe", false},
    };
    const fs::path devices = dir.path() / "Geraete";
    setenv("GELMAR_GERAETE", devices.c_str(), 1);
    std::string error;
    const auto library = LoadGelmarLibrary(MORVEK_BIN_DIR, error);
    ASSERT_NE(library, nullptr) << error;
    const std::string records = LargeRecordFile();
    const fs::path onDevice = devices / "Geraet1" / "Daten" / "~Inventur.txt";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(backup);
        fs::remove_all(output);
        fs::create_directories(backup);
        fs::create_directories(output);
        WriteBytes(onDevice, records);
        testsupport::Restriction restriction{row.limit, {}};
        const fs::path readOnly = row.readOnly ? dir.path() / row.readOnly : fs::path();
        if (row.readOnly) {
            ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
            restriction.readOnlyFolders = {readOnly.string()};
        }
        std::vector<std::string> messages;
        std::string why;
        const bool ran = RunRestricted(*library, restriction, messages, why);
        if (row.readOnly) ::chmod(readOnly.c_str(), 0755);
        if (!ran) GTEST_SKIP() << "the restriction cannot be had here: " << why;

        // A fetch broken off by the full disk is reported as failed by the library with
        // part of the file written: said, since a site whose library reported success
        // with 0 would see the same; the device keeps its record file either way.
        if (row.limit > 0) {
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "Gerät 1: die Gerätebibliothek meldet beim Abholen der "
                                    "Datei \\Daten\\~Inventur.txt den Wert 0 (fehlgeschlagen), "
                                    "obwohl Daten ankamen. Die Datei bleibt im Gerät und wird "
                                    "nicht abgeglichen!"});
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(ReadBytes(onDevice), row.fetched ? std::optional<std::string>() : records);
        EXPECT_EQ(Holding(backup, records), row.fetched ? 1 : 0);
        EXPECT_TRUE(Names(output).empty()) << "no working copy, not even a part of one";

        // The next cycle with room and rights fetches what the device still holds.
        if (!row.fetched) {
            CallLog log;
            RecordingHost host(log);
            TransferBuffers buffers;
            TransferMemory memory;
            RunTransfer(settings, *library, buffers, memory, host);
            EXPECT_TRUE(host.messages.empty());
            EXPECT_FALSE(fs::exists(onDevice));
            EXPECT_EQ(Holding(backup, records), 1);
            EXPECT_EQ(ReadBytes(output / "~Inventur.txt"), records);
        }
    }
    unsetenv("GELMAR_GERAETE");
}

// A library that delivers the record file without writing under the file size
// limit (it links a prepared file), as when the backup folder lies on a disk with
// room and only the output folder's disk is full.
class LinkingGelmar final : public IGelmar {
public:
    explicit LinkingGelmar(fs::path prepared) : prepared_(std::move(prepared)) {}
    std::int32_t CountDevices() override { return 1; }
    std::int32_t DescriptionLength() override { return 0; }
    std::int32_t Describe(std::int32_t, char*, std::int32_t*) override { return 1; }
    std::int32_t Open(std::int32_t, std::int32_t) override { return 1; }
    std::int32_t Fetch(std::int32_t, const char*, const char* pcPath) override
    {
        return ::link(prepared_.c_str(), AnsiToUtf8(pcPath).c_str()) == 0 ? 1 : 0;
    }
    // The device is emptied: the prepared file goes.
    std::int32_t Remove(std::int32_t, const char*) override
    {
        return ::unlink(prepared_.c_str()) == 0 ? 1 : 0;
    }
    std::int32_t Send(std::int32_t, const char*, const char*) override { return 1; }
    std::int32_t Close(std::int32_t) override { return 1; }

private:
    fs::path prepared_;
};

TEST_F(TransferSurroundings, FullDiskWhileCopyingToTheOutputFolder)
{
    const std::string records = LargeRecordFile();
    const fs::path prepared = dir.path() / "fetched.txt";
    WriteBytes(prepared, records);
    WriteBytes(output / "~Inventur.txt", "earlier cycle\r\n");
    for (const bool deviceOnly : {false, true}) {
        SCOPED_TRACE(deviceOnly ? "device-only mode" : "merge on");
        settings.Nur_Geraet = deviceOnly;
        LinkingGelmar library(prepared);
        std::vector<std::string> messages;
        std::string why;
        ASSERT_TRUE(RunRestricted(library, {1 << 20, {}}, messages, why)) << why;
        EXPECT_TRUE(messages.empty());
        // The device keeps the record file; the backup copy of the attempt goes.
        EXPECT_TRUE(fs::exists(prepared));
        EXPECT_TRUE(Names(backup).empty());
        // The working copy of an earlier cycle stays whole; no part of the new one is left.
        EXPECT_EQ(ReadBytes(output / "~Inventur.txt"), "earlier cycle\r\n");
        EXPECT_EQ(Names(output), std::vector<std::string>{"~Inventur.txt"});
    }
}

} // namespace
