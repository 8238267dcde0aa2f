// The program killed (SIGKILL) before every step of a cycle that changes a file or
// asks the device for its record file, and once in the middle of the device's
// hand-over. After each kill, and again after a restart and one more cycle: the
// master list is unchanged, the export file is the previous or the complete new
// one, no half file stands under a name that others take files from, and the
// record file is merged exactly once.
#include "crash_process.h"
#include "file_bytes.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kOldExport = "alter Export\r\n";

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A master list big enough that the merge writes its output in several pieces,
// and records out of list order (so the merge also writes "__temp.txt"), with
// missing keys and a bad quantity.
struct Lists {
    std::string master, records;
    Lists()
    {
        for (int i = 0; i < 60000; ++i)
            master += std::to_string(4000000000000 + i * 7) + ";" + std::to_string(i % 50) +
                      ";Artikel " + std::to_string(i) + ";Lager 1\r\n";
        std::mt19937 random(7);
        std::vector<std::string> lines;
        for (int i = 0; i < 40; ++i)
            lines.push_back(std::to_string(4000000000000 + (random() % 60000) * 7) + ";" +
                            std::to_string(1 + random() % 9));
        lines.push_back("999;1");
        lines.push_back("4000000000007;x");
        std::shuffle(lines.begin(), lines.end(), random);
        for (const auto& line : lines)
            records += line + "\r\n";
    }
};

const Lists& TheLists()
{
    static const Lists lists;
    return lists;
}

using crashtest::Outcome;

// The files a cycle without a crash ends with; "-" for a file it left out.
struct Done {
    std::string exported, side, rewind;
    long steps = 0;
};

class CrashCycle : public ::testing::Test {
protected:
    // A fresh setup: one device holding the record file, an earlier export file.
    fs::path Fresh(const std::string& name)
    {
        const fs::path root = base_ / name;
        WriteBytes(Device(root), TheLists().records);
        WriteBytes(root / "master.csv", TheLists().master);
        WriteBytes(root / "export.csv", kOldExport);
        fs::create_directories(root / "Sicherung");
        fs::create_directories(root / "Ausgabe");
        return root;
    }
    static fs::path Device(const fs::path& root)
    {
        return root / "Geraete" / "Geraet1" / "Daten" / "~Inventur.txt";
    }

    Outcome Cycle(const fs::path& root, const std::vector<std::string>& extra = {})
    {
        return crashtest::RunCycle(root, extra);
    }

    // What holds after any kill.
    void CheckAfterKill(const fs::path& root, const Done& done)
    {
        const std::string& records = TheLists().records;
        EXPECT_EQ(ReadBytes(root / "master.csv"), TheLists().master);
        const auto exported = ReadBytes(root / "export.csv");
        ASSERT_TRUE(exported) << "the export file is missing";
        EXPECT_TRUE(*exported == kOldExport || *exported == done.exported)
            << "partial export file of " << exported->size() << " bytes";
        const auto onDevice = ReadBytes(Device(root));
        if (onDevice) {
            EXPECT_EQ(*onDevice, records);
        }

        // Files under the names the program hands on are whole; the rest are its
        // working files and its marks, and a folder holds nothing else.
        for (const auto& entry : fs::directory_iterator(root / "Sicherung")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) continue;
            if (IsMark(name, "_abholung_1.marke")) continue;
            EXPECT_TRUE((name[0] == '~' || name.rfind("Inventur", 0) == 0) &&
                        name.compare(name.size() - 4, 4, ".txt") == 0)
                << name;
            EXPECT_EQ(ReadBytes(entry.path()), records) << name;
        }
        bool pending = false;
        for (const auto& entry : fs::directory_iterator(root / "Ausgabe")) {
            const std::string name = entry.path().filename().string();
            // Waiting to be merged, or claimed after its merge: on its way into the
            // export file (while "_temp.txt" stands) and the backup folder.
            if (name == "~Inventur.txt" || name == "~Inventur.txt.1.uebergabe") {
                pending = true;
                EXPECT_EQ(ReadBytes(entry.path()), records);
            } else {
                EXPECT_TRUE(name == "_temp.txt" || name == "__temp.txt" ||
                            name == "Nicht_angelegt.CSV" || name[0] == '.' ||
                            IsMark(name, "_uebergabe.marke"))
                    << name;
            }
        }
        // The records are still on their way into the export file, or in it.
        EXPECT_TRUE(onDevice || pending || *exported == done.exported);
    }

    // What holds once the restarted program has run one more cycle.
    void CheckAfterRestart(const fs::path& root, const Done& done)
    {
        CheckAfterKill(root, done);
        EXPECT_EQ(ReadBytes(root / "export.csv"), done.exported);
        EXPECT_FALSE(fs::exists(Device(root)));
        EXPECT_FALSE(fs::exists(root / "Ausgabe" / "~Inventur.txt"));
        EXPECT_FALSE(fs::exists(root / "Ausgabe" / "~Inventur.txt.1.uebergabe"));
        int merged = 0;
        for (const auto& entry : fs::directory_iterator(root / "Sicherung"))
            merged += entry.path().filename().string().rfind("Inventur", 0) == 0;
        EXPECT_EQ(merged, 1) << "record files moved out of the output folder";
        EXPECT_EQ(ReadBytes(root / "Ausgabe" / "Nicht_angelegt.CSV"), done.side);
        EXPECT_EQ(ReadBytes(root / "Ausgabe" / "__temp.txt"), done.rewind);
        // The hand-off's marks went with the steps they stood for.
        for (const char* folder : {"Sicherung", "Ausgabe"})
            for (const auto& entry : fs::directory_iterator(root / folder))
                EXPECT_EQ(entry.path().filename().string().find(".marke"), std::string::npos)
                    << entry.path().filename().string();
    }

    // A mark of the hand-off, or the scratch file a kill left of one.
    static bool IsMark(const std::string& name, const std::string& mark)
    {
        return name == mark || name == mark + ".neu";
    }

    // The cycle without a crash: the files every other run must end with.
    Done CleanRun()
    {
        const fs::path clean = Fresh("clean");
        const Outcome run = Cycle(clean);
        EXPECT_EQ(run.status, 0);
        Done done;
        done.exported = ReadBytes(clean / "export.csv").value_or("");
        done.side = ReadBytes(clean / "Ausgabe" / "Nicht_angelegt.CSV").value_or("-");
        done.rewind = ReadBytes(clean / "Ausgabe" / "__temp.txt").value_or("-");
        done.steps = run.status == 0 ? std::stol(run.out) : 0;
        return done;
    }

    // A cycle killed as `crash` asks, checked; then one more cycle, checked.
    void KillThenRestart(const fs::path& root, const std::string& crash, const Done& done)
    {
        ASSERT_TRUE(Cycle(root, {crash}).killed);
        CheckAfterKill(root, done);
        ASSERT_EQ(Cycle(root).status, 0);
        CheckAfterRestart(root, done);
    }

    testsupport::TScratchFolder scratch_{"morvek-crash"};
    fs::path base_ = scratch_.path();
};

TEST_F(CrashCycle, KilledBeforeEveryStepNothingIsLost)
{
    const Done done = CleanRun();
    const long steps = done.steps;
    ASSERT_NE(done.exported, kOldExport);
    ASSERT_NE(done.side, "");
    ASSERT_NE(done.rewind, "-");
    ASSERT_GT(steps, 20);

    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k) + " of " + std::to_string(steps));
        const fs::path root = Fresh("k" + std::to_string(k));
        KillThenRestart(root, "MORVEK_ABSTURZ_BEI_SCHRITT=" + std::to_string(k), done);
        if (HasFatalFailure()) return;
        fs::remove_all(root);
    }
}

TEST_F(CrashCycle, KilledInTheMiddleOfTheHandOver)
{
    const Done done = CleanRun();
    for (const std::size_t bytes : {std::size_t{0}, TheLists().records.size() / 2}) {
        SCOPED_TRACE("after " + std::to_string(bytes) + " bytes");
        KillThenRestart(Fresh("b" + std::to_string(bytes)),
                        "GELMAR_ABSTURZ_NACH_BYTES=" + std::to_string(bytes), done);
        if (HasFatalFailure()) return;
    }
}

} // namespace
