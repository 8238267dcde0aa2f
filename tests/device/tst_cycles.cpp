// Whole cycles as the window runs them - the device transfer with the stand-in
// library, then the merge run - over the same folders, one delivery after another.
#include "merge/MergeRun.h"
#include "platform/core/clock.h"
#include "standin_support.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

class MergeHost final : public IMergeHost {
public:
    void Message(const String& text) override { messages.push_back(ToUtf8(text)); }
    void CloseMainWindow() override { ++closes; }
    std::vector<std::string> messages;
    int closes = 0;
};

class Cycles : public StandInFixture {
protected:
    Cycles()
    {
        AddDevice("Geraet1", "");
        for (const char* folder : {"Sicherung", "Ausgabe"})
            fs::create_directories(dir.path() / folder);
        WriteBytes(dir.path() / "master.csv", "A;1\r\nB;2\r\n");
        settings.Sicherungspfad = Text(dir.path() / "Sicherung", "/");
        settings.Ausgabepfad = Text(dir.path() / "Ausgabe", "/");
        merge.Trennzeichen = u";";
        merge.Modus = 1;
        merge.CSV_Datei = Text(dir.path() / "master.csv");
        merge.Ausgabepfad = settings.Ausgabepfad;
        merge.Sicherungspfad = settings.Sicherungspfad;
        merge.Export_Datei = Text(dir.path() / "export.csv");
    }

    // The device holds `records`; one cycle at the given second.
    void Deliver(const std::string& records, int second)
    {
        WriteBytes(devices / "Geraet1/Daten/~Inventur.txt", records);
        TDateTimeParts now = kFixedTime;
        now.Second = second;
        plat::SetClockForTesting([now] { return now; }); // put back by the fixture's FixedClock
        Run();
        TStringList keys, quantities;
        RunMerge(merge, keys, quantities, mergeMemory, mergeHost);
    }

    MergeSettings merge;
    MergeHost mergeHost;
    MergeMemory mergeMemory; // the merge runs' of this test, one after the other
};

// The device delivers "~Inventur.txt" every time: each delivery is merged, and its
// record file goes into the backup folder under the next free name.
TEST_F(Cycles, TheSameRecordFileDeliveredAgainAndAgain)
{
    ASSERT_NE(library, nullptr);
    const fs::path backup = dir.path() / "Sicherung";
    const std::string deliveries[] = {"A;5\r\n", "B;7\r\n", "A;1\r\nB;1\r\n"};
    const std::string exports[] = {"A;6\r\nB;2\r\n", "A;1\r\nB;9\r\n", "A;2\r\nB;3\r\n"};
    const char* const names[] = {"Inventur.txt", "Inventur_2.txt", "Inventur_3.txt"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        Deliver(deliveries[i], 10 + i);
        EXPECT_TRUE(mergeHost.messages.empty());
        EXPECT_EQ(mergeHost.closes, 0);
        EXPECT_EQ(ReadBytes(dir.path() / "export.csv"), exports[i]);
        EXPECT_EQ(ReadBytes(backup / names[i]), deliveries[i]);
        EXPECT_FALSE(fs::exists(dir.path() / "Ausgabe" / "~Inventur.txt"));
    }
    // Each delivery also left its time-stamped backup copy; the earlier ones are kept.
    EXPECT_EQ(Names(backup).size(), 6u);
    EXPECT_EQ(ReadBytes(backup / "Inventur.txt"), deliveries[0]);
}

} // namespace
