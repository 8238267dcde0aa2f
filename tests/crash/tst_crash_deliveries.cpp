// Two devices delivering while the program is killed (SIGKILL) at random moments of
// its cycles - before any step that changes a file or asks a device for its record
// file, and between the transfer and the merge - and started again. Every delivery
// carries a key of its own. After every cycle the account of deliveries holds: each
// one is on its device, waits in the output folder, is on its way from there, or has
// been merged; the export file took it at most once and only as a whole list; none
// is waiting and merged, none is lost. Once the devices stop delivering and nothing
// waits any more, every delivery has been merged exactly once, those of one device in
// the order they were delivered.
//
// MORVEK_ABSTURZ_RUNDEN=<n> and MORVEK_ABSTURZ_SAAT=<n> run more cycles, or others.
#include "crash_process.h"
#include "file_bytes.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kOldExport = "alter Export\r\n";
constexpr int kDevices = 2;

long FromEnvironment(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
}

std::optional<std::string> Read(const fs::path& path)
{
    return testsupport::ReadBytes(path);
}

// The master list: the key A, then one key L<d> for every delivery d.
std::string Master(int deliveries)
{
    std::string master = "A;0\r\n";
    for (int d = 1; d <= deliveries; ++d)
        master += "L" + std::to_string(d) + ";0\r\n";
    return master;
}

// Delivery d: its own key, and A behind it (so that the merge rewinds).
std::string Records(int d)
{
    return "L" + std::to_string(d) + ";1\r\nA;" + std::to_string(d) + "\r\n";
}

// The delivery whose records a file holds, 0 for none.
int DeliveryOf(const std::string& bytes)
{
    static const std::regex records("L([0-9]+);1\r\nA;([0-9]+)\r\n");
    std::smatch m;
    if (!std::regex_match(bytes, m, records) || m[1] != m[2]) return 0;
    return std::stoi(m[1]);
}

// The export file after delivery d was merged ("Addieren").
std::string ExportOf(int d, int deliveries)
{
    std::string list = "A;" + std::to_string(d) + "\r\n";
    for (int k = 1; k <= deliveries; ++k)
        list += "L" + std::to_string(k) + (k == d ? ";1\r\n" : ";0\r\n");
    return list;
}

// Where the deliveries are after a cycle.
struct Account {
    std::map<int, int> onDevice, waiting, claimed, merged;
};

class Deliveries : public ::testing::Test {
protected:
    // The folder the program works on; the backup folder, when `elsewhere` is given,
    // a link to a folder there (another file system).
    void Prepare(const fs::path& elsewhere = {}, const std::string& name = "lauf")
    {
        root_ = scratch_.path() / name;
        delivered_ = 0;
        lastExport_ = 0;
        deviceOf_.clear();
        exports_.clear();
        wasMerged_.clear();
        lastMergedOf_.clear();
        for (int device = 1; device <= kDevices; ++device)
            fs::create_directories(DeviceFolder(device));
        fs::create_directories(root_ / "Ausgabe");
        if (elsewhere.empty()) {
            fs::create_directories(root_ / "Sicherung");
        } else {
            fs::create_directories(elsewhere / "Sicherung");
            fs::create_directory_symlink(elsewhere / "Sicherung", root_ / "Sicherung");
        }
        testsupport::WriteBytes(root_ / "master.csv", Master(kMaxDeliveries));
        testsupport::WriteBytes(root_ / "export.csv", kOldExport);
    }

    fs::path DeviceFolder(int device) const
    {
        return root_ / "Geraete" / ("Geraet" + std::to_string(device)) / "Daten";
    }

    // Takes stock of every folder and checks what holds after any cycle.
    Account Check()
    {
        Account account;
        static const std::regex waitingName("~Inventur(_[1-9][0-9]*)?\\.txt");
        static const std::regex claimedName(
            "~Inventur(_[1-9][0-9]*)?\\.txt\\.[1-9][0-9]*\\.uebergabe");
        static const std::regex mergedName("Inventur(_[1-9][0-9]*)*\\.txt");
        static const std::regex backupCopyName("~[0-9]{16}(_[1-9][0-9]*)?\\.txt");
        // The marks of a hand-off that a kill broke off.
        static const std::regex handOverMark("_uebergabe\\.marke(\\.neu)?");
        static const std::regex fetchMark("_abholung_[12]\\.marke(\\.neu)?");
        const auto whole = [&](const fs::path& path) {
            const int d = DeliveryOf(Read(path).value_or(""));
            EXPECT_TRUE(d >= 1 && d <= delivered_) << path << " is no whole record file";
            return d;
        };
        for (int device = 1; device <= kDevices; ++device) {
            const fs::path file = DeviceFolder(device) / "~Inventur.txt";
            if (fs::exists(file)) ++account.onDevice[whole(file)];
        }
        for (const auto& entry : fs::directory_iterator(root_ / "Ausgabe")) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, waitingName))
                ++account.waiting[whole(entry.path())];
            else if (std::regex_match(name, claimedName))
                ++account.claimed[whole(entry.path())];
            else
                EXPECT_TRUE(name == "_temp.txt" || name == "__temp.txt" ||
                            name == "Nicht_angelegt.CSV" || name[0] == '.' ||
                            std::regex_match(name, handOverMark))
                    << "output folder: " << name;
        }
        for (const auto& entry : fs::directory_iterator(root_ / "Sicherung")) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, mergedName))
                ++account.merged[whole(entry.path())];
            else if (std::regex_match(name, backupCopyName))
                whole(entry.path());
            else
                EXPECT_TRUE(name[0] == '.' || std::regex_match(name, fetchMark) ||
                            (name.size() > 5 && name.substr(name.size() - 5) == ".part"))
                    << "backup folder: " << name;
        }

        // The export file: the old one or a whole merged list, which took each
        // delivery at most once.
        const std::string exported = Read(root_ / "export.csv").value_or("(fehlt)");
        int inExport = 0;
        if (exported != kOldExport) {
            static const std::regex own("\r\nL([0-9]+);1\r\n");
            std::smatch m;
            if (std::regex_search(exported, m, own)) inExport = std::stoi(m[1]);
            EXPECT_EQ(exported, ExportOf(inExport, kMaxDeliveries)) << "no whole merged list";
        }
        if (inExport != lastExport_) {
            EXPECT_EQ(++exports_[inExport], 1) << "delivery " << inExport << " merged again";
            lastExport_ = inExport;
        }
        // The export file took it: it has left the record search.
        if (inExport > 0) {
            EXPECT_TRUE(account.claimed.count(inExport) || account.merged.count(inExport))
                << "delivery " << inExport << " is in the export file and still waits";
        }

        for (int d = 1; d <= delivered_; ++d) {
            SCOPED_TRACE("delivery " + std::to_string(d));
            const int device = account.onDevice.count(d),
                      waiting = account.waiting.count(d) ? account.waiting[d] : 0;
            const int claimed = account.claimed.count(d) ? account.claimed[d] : 0;
            const int merged = account.merged.count(d) ? account.merged[d] : 0;
            EXPECT_TRUE(device || waiting || claimed || merged) << "lost";
            EXPECT_LE(waiting, 1);
            EXPECT_LE(claimed, 1);
            EXPECT_LE(merged, 1) << "moved into the backup folder twice";
            EXPECT_FALSE(waiting && (claimed || merged)) << "waits again after its merge";
            EXPECT_FALSE(device && (claimed || merged)) << "still on the device after its merge";
            if (merged && !wasMerged_.count(d)) {
                // Merged in this cycle: through the export file, after every earlier
                // delivery of its device.
                wasMerged_.insert({d, true});
                EXPECT_EQ(exports_[d], 1) << "moved into the backup folder without its merge";
                EXPECT_LT(lastMergedOf_[deviceOf_[d]], d) << "merged before an earlier delivery";
                lastMergedOf_[deviceOf_[d]] = d;
            }
        }
        return account;
    }

    // Cycles with random kills while the devices deliver, then cycles without kills
    // until nothing waits; the account after every one, and at the end.
    void Run()
    {
        const long rounds = FromEnvironment("MORVEK_ABSTURZ_RUNDEN", 150);
        std::mt19937 random(static_cast<unsigned>(FromEnvironment("MORVEK_ABSTURZ_SAAT", 18)));
        long kills = 0;
        for (long round = 0; round < rounds && delivered_ < kMaxDeliveries; ++round) {
            for (int device = 1; device <= kDevices; ++device) {
                const fs::path file = DeviceFolder(device) / "~Inventur.txt";
                if (!fs::exists(file) && delivered_ < kMaxDeliveries && random() % 3 != 0) {
                    ++delivered_;
                    deviceOf_[delivered_] = device;
                    testsupport::WriteBytes(file, Records(delivered_));
                }
            }
            std::vector<std::string> crash;
            const unsigned kind = random() % 8;
            if (kind >= 2 && kind < 4)
                crash.push_back("MORVEK_ABSTURZ_VOR_ABGLEICH=1");
            else if (kind >= 4)
                crash.push_back("MORVEK_ABSTURZ_BEI_SCHRITT=" + std::to_string(1 + random() % 45));
            const crashtest::Outcome outcome = crashtest::RunCycle(root_, crash);
            kills += outcome.killed;
            ASSERT_TRUE(outcome.killed || outcome.status == 0) << "round " << round;
            SCOPED_TRACE("round " + std::to_string(round));
            Check();
            if (HasFailure()) return;
        }
        for (int cycle = 0;; ++cycle) {
            ASSERT_LT(cycle, 3 * kMaxDeliveries) << "the waiting copies do not drain";
            ASSERT_EQ(crashtest::RunCycle(root_).status, 0);
            const Account account = Check();
            if (HasFailure()) return;
            if (account.onDevice.empty() && account.waiting.empty() && account.claimed.empty())
                break;
        }
        const Account account = Check();
        for (int d = 1; d <= delivered_; ++d) {
            EXPECT_EQ(account.merged.count(d) ? account.merged.at(d) : 0, 1) << "delivery " << d;
            EXPECT_EQ(exports_[d], 1) << "delivery " << d;
        }
        // What crashes left behind is gone.
        for (const char* folder : {"Ausgabe", "Sicherung"})
            for (const auto& entry : fs::directory_iterator(root_ / folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_FALSE(name[0] == '.' || name.find(".part") != std::string::npos) << name;
            }
        std::printf("%d deliveries, %ld kills\n", delivered_, kills);
    }

    // A copy of an earlier cycle waits (delivery 1), device 1 holds delivery 2,
    // device 2 delivery 3.
    void PrepareTwoDevicesAndAWaitingCopy(const std::string& name)
    {
        Prepare({}, name);
        delivered_ = 3;
        deviceOf_ = {{1, 1}, {2, 1}, {3, 2}};
        testsupport::WriteBytes(root_ / "Ausgabe" / "~Inventur.txt", Records(1));
        testsupport::WriteBytes(DeviceFolder(1) / "~Inventur.txt", Records(2));
        testsupport::WriteBytes(DeviceFolder(2) / "~Inventur.txt", Records(3));
    }

    static constexpr int kMaxDeliveries = 1000;
    testsupport::TScratchFolder scratch_{"morvek-lieferungen"};
    fs::path root_;
    int delivered_ = 0;
    std::map<int, int> deviceOf_;
    std::map<int, int> exports_; // how often the export file took each delivery
    int lastExport_ = 0;
    std::map<int, bool> wasMerged_;
    std::map<int, int> lastMergedOf_; // per device
};

// A copy of an earlier cycle waits, and both devices deliver; the cycle is killed
// before each of its steps in turn (and between the transfer and the merge), then
// the program runs until nothing waits: each of the three merged exactly once, the
// waiting one first.
TEST_F(Deliveries, TwoDevicesAndAWaitingCopyKilledBeforeEveryStep)
{
    const auto setUp = [this](const std::string& name) { PrepareTwoDevicesAndAWaitingCopy(name); };
    setUp("sauber");
    const crashtest::Outcome clean = crashtest::RunCycle(root_);
    ASSERT_EQ(clean.status, 0);
    const long steps = std::stol(clean.out);
    ASSERT_GT(steps, 20);
    for (long k = 0; k <= steps; ++k) {
        SCOPED_TRACE(k == 0 ? std::string("killed between the transfer and the merge")
                            : "killed before step " + std::to_string(k) + " of " +
                                  std::to_string(steps));
        setUp("k" + std::to_string(k));
        const crashtest::Outcome killed = crashtest::RunCycle(
            root_, {k == 0 ? "MORVEK_ABSTURZ_VOR_ABGLEICH=1"
                           : "MORVEK_ABSTURZ_BEI_SCHRITT=" + std::to_string(k)});
        ASSERT_TRUE(killed.killed);
        Check();
        for (int cycle = 0; cycle < 6; ++cycle) {
            ASSERT_EQ(crashtest::RunCycle(root_).status, 0);
            Check();
        }
        const Account account = Check();
        EXPECT_TRUE(account.onDevice.empty() && account.waiting.empty() && account.claimed.empty());
        for (int d = 1; d <= 3; ++d) {
            EXPECT_EQ(account.merged.count(d) ? account.merged.at(d) : 0, 1) << "delivery " << d;
            EXPECT_EQ(exports_[d], 1) << "delivery " << d;
        }
        if (HasFailure()) return;
        fs::remove_all(root_);
    }
}

// The same cycle on a failing disk: each of its steps in turn fails instead of being
// done - the disk is full, access is denied, an I/O error, and for a write a short
// write that then fails (the device's hand-over or removal reports failure) - and the
// cycle goes on by the program's rules. Whatever the failed step, the cycle ends by
// itself and leaves no half file under a name that counts as whole; the export file
// is the old one or a whole merged list. When the failure kept the cycle from merging
// what the clean cycle merges, a message says so. The cycles after it, on a sound
// disk, merge each delivery exactly once.
TEST_F(Deliveries, TwoDevicesAndAWaitingCopyWithEveryStepFailing)
{
    PrepareTwoDevicesAndAWaitingCopy("sauber");
    const crashtest::Outcome clean = crashtest::RunCycle(root_);
    ASSERT_EQ(clean.status, 0);
    const long steps = std::stol(clean.out);
    ASSERT_GT(steps, 20);
    const Account cleanAccount = Check();
    fs::remove_all(root_);

    struct Error {
        const char* name;
        const char* what;
    };
    const Error errors[] = {{"voll", "disk full"},
                            {"verweigert", "access denied"},
                            {"ea", "I/O error"},
                            {"kurz", "short write, then disk full"}};
    std::map<std::string, int> failedSteps; // by step name, for the summary
    for (long k = 1; k <= steps; ++k) {
        for (const Error& error : errors) {
            SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(steps) + ": " +
                         error.what);
            PrepareTwoDevicesAndAWaitingCopy("k" + std::to_string(k) + error.name);
            exports_.clear();
            lastExport_ = 0;
            const fs::path messages = scratch_.path() / "meldungen.txt";
            fs::remove(messages);
            const crashtest::Outcome failed = crashtest::RunCycle(
                root_, {"MORVEK_FEHLER_BEI_SCHRITT=" + std::to_string(k),
                        std::string("MORVEK_FEHLER=") + error.name,
                        "MORVEK_MELDUNGEN=" + messages.string()});
            ASSERT_EQ(failed.status, 0) << "the cycle did not go on";
            const std::string step = failed.out.substr(failed.out.find('\n') + 1);
            ASSERT_FALSE(step.empty()) << "no step failed";
            const Account account = Check();
            // What the clean cycle merged and this one did not for a failing disk: the
            // site is told. (A device that reports a failed hand-over or removal keeps
            // its record file for the next cycle, unsaid, as when it has none.)
            const std::string name = step.substr(0, step.find('\n'));
            if (name != "fetch" && name != "remove" &&
                account.merged.size() < cleanAccount.merged.size()) {
                EXPECT_TRUE(fs::exists(messages))
                    << "the step " << name << " failed and the cycle left it unsaid";
            }
            ++failedSteps[name];
            for (int cycle = 0; cycle < 6; ++cycle) {
                ASSERT_EQ(crashtest::RunCycle(root_).status, 0);
                Check();
            }
            const Account after = Check();
            EXPECT_TRUE(after.onDevice.empty() && after.waiting.empty() && after.claimed.empty());
            for (int d = 1; d <= 3; ++d) {
                EXPECT_EQ(after.merged.count(d) ? after.merged.at(d) : 0, 1) << "delivery " << d;
                EXPECT_EQ(exports_[d], 1) << "delivery " << d;
            }
            if (HasFailure()) return;
            fs::remove_all(root_);
        }
    }
    std::string summary;
    for (const auto& [step, count] : failedSteps)
        summary += " " + step + " " + std::to_string(count);
    std::printf("%ld steps failed with 4 errors each:%s\n", steps, summary.c_str());
}

// Two genuine deliveries with the same bytes (an article counted once, the same way,
// twice): R1 and R2 wait and the device delivers R1 again. The cycle is killed before
// each of its steps in turn (and between the transfer and the merge), then the
// program runs until nothing waits: R1, R2 and R1 again are merged, each exactly once
// and in that order, so the export ends on R1 - never on R2 with the second R1 taken
// for a delivery fetched again.
TEST_F(Deliveries, EqualBytesDeliveredAgainKilledBeforeEveryStep)
{
    const auto setUp = [this](const std::string& name) {
        Prepare({}, name);
        testsupport::WriteBytes(root_ / "Ausgabe" / "~Inventur.txt", Records(1));
        testsupport::WriteBytes(root_ / "Ausgabe" / "~Inventur_2.txt", Records(2));
        testsupport::WriteBytes(DeviceFolder(1) / "~Inventur.txt", Records(1));
    };
    // The deliveries the backup folder holds as merged, in the order of their numbers.
    const auto mergedInOrder = [this] {
        static const std::regex merged("Inventur(?:_([1-9][0-9]*))?\\.txt");
        std::map<int, int> byNumber;
        for (const auto& entry : fs::directory_iterator(root_ / "Sicherung")) {
            const std::string name = entry.path().filename().string();
            std::smatch m;
            if (std::regex_match(name, m, merged))
                byNumber[m[1].matched ? std::stoi(m[1]) : 1] =
                    DeliveryOf(Read(entry.path()).value_or(""));
        }
        std::vector<int> order;
        for (const auto& [number, delivery] : byNumber)
            order.push_back(delivery);
        return order;
    };
    setUp("sauber");
    const crashtest::Outcome clean = crashtest::RunCycle(root_);
    ASSERT_EQ(clean.status, 0);
    const long steps = std::stol(clean.out);
    ASSERT_GT(steps, 10);
    for (long k = 0; k <= steps; ++k) {
        SCOPED_TRACE(k == 0 ? std::string("killed between the transfer and the merge")
                            : "killed before step " + std::to_string(k) + " of " +
                                  std::to_string(steps));
        setUp("k" + std::to_string(k));
        const crashtest::Outcome killed = crashtest::RunCycle(
            root_, {k == 0 ? "MORVEK_ABSTURZ_VOR_ABGLEICH=1"
                           : "MORVEK_ABSTURZ_BEI_SCHRITT=" + std::to_string(k)});
        ASSERT_TRUE(killed.killed);
        // The deliveries the export file took, in the order the cycles left it, each
        // change once (0: the old export file, -1: no whole merged list).
        std::vector<int> exports = {0};
        const auto note = [&] {
            const std::string now = Read(root_ / "export.csv").value_or("(fehlt)");
            int d = now == kOldExport ? 0 : -1;
            for (int k = 1; k <= 2; ++k)
                if (now == ExportOf(k, kMaxDeliveries)) d = k;
            if (d != exports.back()) exports.push_back(d);
        };
        note();
        for (int cycle = 0; cycle < 6; ++cycle) {
            ASSERT_EQ(crashtest::RunCycle(root_).status, 0);
            note();
        }
        EXPECT_FALSE(fs::exists(DeviceFolder(1) / "~Inventur.txt"));
        for (const auto& entry : fs::directory_iterator(root_ / "Ausgabe")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "_temp.txt" || name == "__temp.txt" || name == "Nicht_angelegt.CSV")
                << "output folder: " << name;
        }
        EXPECT_EQ(mergedInOrder(), (std::vector<int>{1, 2, 1}));
        EXPECT_EQ(exports, (std::vector<int>{0, 1, 2, 1}));
        if (HasFailure()) return;
        fs::remove_all(root_);
    }
}

// The export file is the master list, the running stock: every delivery adds to
// what the one before left. One device delivers three times, A;3 each, into a stock
// of 10: 13, 16, 19. Each delivery's cycle is killed before each of its steps in turn
// (and between the transfer and the merge), then the program runs until nothing
// waits. After every cycle the stock is a whole list that holds the delivery at most
// once; once nothing waits, exactly once, and the delivery is in the backup folder.
TEST_F(Deliveries, RunningStockKilledBeforeEveryStepAddsEachDeliveryOnce)
{
    const auto stock = [this] {
        static const std::regex whole("A;([0-9]+)\r\n");
        const std::string list = Read(root_ / "master.csv").value_or("(fehlt)");
        std::smatch m;
        return std::regex_match(list, m, whole) ? std::stoi(m[1]) : -1;
    };
    const auto prepare = [this](const std::string& name) {
        root_ = scratch_.path() / name;
        fs::create_directories(DeviceFolder(1));
        fs::create_directories(root_ / "Ausgabe");
        fs::create_directories(root_ / "Sicherung");
        testsupport::WriteBytes(root_ / "master.csv", "A;10\r\n");
    };
    // No record file on the device or in the output folder, none claimed.
    const auto settled = [this] {
        if (fs::exists(DeviceFolder(1) / "~Inventur.txt")) return false;
        for (const auto& entry : fs::directory_iterator(root_ / "Ausgabe"))
            if (entry.path().filename().string()[0] == '~') return false;
        return true;
    };
    const auto inBackup = [this] {
        static const std::regex mergedName("Inventur(_[1-9][0-9]*)?\\.txt");
        int merged = 0;
        for (const auto& entry : fs::directory_iterator(root_ / "Sicherung")) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, mergedName)) {
                EXPECT_EQ(Read(entry.path()), "A;3\r\n") << name;
                ++merged;
            }
        }
        return merged;
    };
    prepare("sauber");
    testsupport::WriteBytes(DeviceFolder(1) / "~Inventur.txt", "A;3\r\n");
    const crashtest::Outcome clean = crashtest::RunCycle(root_, {}, true);
    ASSERT_EQ(clean.status, 0);
    ASSERT_EQ(stock(), 13);
    const long steps = std::stol(clean.out);
    ASSERT_GT(steps, 10);
    for (long k = 0; k <= steps; ++k) {
        SCOPED_TRACE(k == 0 ? std::string("killed between the transfer and the merge")
                            : "killed before step " + std::to_string(k) + " of " +
                                  std::to_string(steps));
        prepare("bestand" + std::to_string(k));
        for (int d = 1; d <= 3; ++d) {
            SCOPED_TRACE("delivery " + std::to_string(d));
            const int before = 10 + 3 * (d - 1);
            testsupport::WriteBytes(DeviceFolder(1) / "~Inventur.txt", "A;3\r\n");
            const crashtest::Outcome killed =
                crashtest::RunCycle(root_,
                                    {k == 0 ? "MORVEK_ABSTURZ_VOR_ABGLEICH=1"
                                            : "MORVEK_ABSTURZ_BEI_SCHRITT=" + std::to_string(k)},
                                    true);
            // A later delivery's cycle may take a step less (a backup name is free).
            ASSERT_TRUE(killed.killed || killed.status == 0);
            EXPECT_TRUE(stock() == before || stock() == before + 3) << stock();
            for (int cycle = 0; cycle < 4 && !settled(); ++cycle) {
                ASSERT_EQ(crashtest::RunCycle(root_, {}, true).status, 0);
                EXPECT_TRUE(stock() == before || stock() == before + 3) << stock();
            }
            EXPECT_TRUE(settled());
            EXPECT_EQ(stock(), before + 3);
            EXPECT_EQ(inBackup(), d);
        }
        if (HasFailure()) return;
        fs::remove_all(root_);
    }
}

TEST_F(Deliveries, RandomKillsNoneLostNoneMergedTwice)
{
    Prepare();
    Run();
}

// The backup folder on another file system: the record file's move is a copy and a
// delete there, and a kill between them must not merge it again.
TEST_F(Deliveries, RandomKillsWithTheBackupFolderOnAnotherFileSystem)
{
    const fs::path memory = testsupport::MemoryFolderBase();
    struct stat here {
    }, there{};
    ::stat(scratch_.path().c_str(), &here);
    if (::stat(memory.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system for the backup folder here";
    const testsupport::TScratchFolder elsewhere("morvek-sicherung", memory);
    Prepare(elsewhere.path());
    Run();
}

} // namespace
