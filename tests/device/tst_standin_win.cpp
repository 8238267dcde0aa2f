// The Windows side of the device transfer with the stand-in DLLs: Gelmar.dll loaded
// by the program's loader and its operations resolved by ordinal, a fault inside a
// vendor operation broken off by the guard, and 8-bit paths in the code page.
#include "standin_support.h"

#include "device/GelmarLibrary.h"
#include "platform/library/guard.h"
#include "platform/library/library.h"
#include "platform/core/win/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

using namespace devtest;

namespace {

const std::string kBackup = std::string("~") + kFixedStamp + ".txt";

class StandInWindows : public StandInFixture {
protected:
    // A PC folder under the scratch folder, as the folder setting's text.
    String Folder(const std::u16string& name)
    {
        const fs::path folder = dir.path() / fs::path(name);
        fs::create_directories(folder);
        return FromUtf8(reinterpret_cast<const char*>((folder / "").u8string().c_str()));
    }
};

TEST(GelmarDll, ExportsTheEightOperationsByOrdinalOnly)
{
    plat::TLibrary library;
    ASSERT_TRUE(library.Load(std::string(MORVEK_BIN_DIR) + "/Gelmar.dll")) << library.ErrorText();
    for (int ordinal : {1, 2, 3, 4, 101, 201, 202, 204})
        EXPECT_NE(library.ProcByOrdinal(ordinal), nullptr) << ordinal;
    for (int ordinal : {5, 100, 102, 200, 203, 205})
        EXPECT_EQ(library.ProcByOrdinal(ordinal), nullptr) << ordinal;
}

TEST(GelmarDll, DoesNotLoadWithoutCommunicationDll)
{
    TempDir dir;
    fs::copy_file(fs::path(MORVEK_BIN_DIR) / "Gelmar.dll", dir.path() / "Gelmar.dll");
    std::string error;
    EXPECT_EQ(LoadGelmarLibrary(dir.path().string(), error), nullptr);
    EXPECT_NE(error, "");
}

// Folders with umlauts: the 8-bit paths the transfer hands over are in the code page
// and reach the file system whole.
TEST_F(StandInWindows, FetchesIntoFoldersWithUmlauts)
{
    AddDevice("1", "4711;3\r\n");
    settings.Sicherungspfad = Folder(u"Sicherung Müller");
    settings.Ausgabepfad = Folder(u"Ausgabe Bär");
    Run();
    EXPECT_EQ(host.messages, std::vector<String>{});
    EXPECT_EQ(ReadBytes(dir.path() / fs::path(u"Sicherung Müller") / kBackup), "4711;3\r\n");
    EXPECT_EQ(ReadBytes(dir.path() / fs::path(u"Ausgabe Bär") / "~Inventur.txt"), "4711;3\r\n");
}

// The first device's library faults inside the fetch: one message, that device is
// closed, the second device is fetched as usual, and the process goes on.
TEST_F(StandInWindows, AFaultInsideTheFetchBreaksOffThatDeviceOnly)
{
    WriteBytes(AddDevice("1", "1;1\r\n") / ".zugriffsfehler", "");
    AddDevice("2", "2;2\r\n");
    settings.Sicherungspfad = Folder(u"Sicherung");
    settings.Ausgabepfad = Folder(u"Ausgabe");
    Run();
    const CallLog& calls = log;
    const auto fault = std::find(calls.begin(), calls.end(), "Message Fehler bei der Übertragung");
    ASSERT_NE(fault, calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Message Fehler bei der Übertragung"), 1);
    ASSERT_NE(fault + 1, calls.end());
    EXPECT_EQ(fault[-1].rfind("Fetch ", 0), 0u) << fault[-1]; // broken off in the fetch
    EXPECT_EQ(fault[1], "Close");
    EXPECT_EQ(ReadBytes(dir.path() / "Ausgabe" / "~Inventur.txt"), "2;2\r\n");
    // The device that faulted keeps its records for a later cycle.
    EXPECT_TRUE(fs::exists(devices / "1" / "Daten" / "~Inventur.txt"));
}

// The bytes in use on every heap of the process.
long long HeapBytesInUse()
{
    HANDLE heaps[256];
    const DWORD count = std::min<DWORD>(::GetProcessHeaps(256, heaps), 256);
    long long total = 0;
    for (DWORD i = 0; i < count; ++i) {
        PROCESS_HEAP_ENTRY entry{};
        ::HeapLock(heaps[i]);
        while (::HeapWalk(heaps[i], &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
        ::HeapUnlock(heaps[i]);
    }
    return total;
}

// A fault inside the fetch leaves no memory behind, however often it comes: an
// unattended program meets the same faulting device every ten seconds.
TEST_F(StandInWindows, FaultsInsideTheFetchLeaveNoMemoryBehind)
{
    WriteBytes(AddDevice("1", "1;1\r\n") / ".zugriffsfehler", "");
    ASSERT_NE(library, nullptr);
    const std::int32_t handle = library->Open(2, 1);
    ASSERT_NE(handle, 0);
    const std::string target = (dir.path() / "x.part").string();
    const auto fetchFaulting = [&](int times) {
        for (int i = 0; i < times; ++i) {
            try {
                library->Fetch(handle, "\\Daten\\~Inventur.txt", target.c_str());
                ADD_FAILURE() << "no fault";
            } catch (const EExternalException&) {
            }
        }
    };
    fetchFaulting(50); // what the library and the runtime set up once
    const long long before = HeapBytesInUse();
    fetchFaulting(1000);
    const long long grown = HeapBytesInUse() - before;
    library->Close(handle);
    // Each fault used to leave the paths of the broken-off call: 1.4 MB here.
    EXPECT_LT(grown, 64 * 1024) << grown << " bytes after 1000 faults";
}

TEST(VendorGuard, AFaultBecomesAnExceptionAndTheThreadGoesOn)
{
    for (int round = 0; round < 3; ++round) {
        try {
            plat::GuardedCall([] {
                volatile int* volatile nowhere = nullptr;
                return *nowhere;
            });
            ADD_FAILURE() << "no exception";
        } catch (const EExternalException& e) {
            EXPECT_EQ(e.Code(), 0xC0000005u);
        }
    }
    // C++ exceptions pass the guard unchanged, and a plain call gives its result.
    EXPECT_THROW(plat::GuardedCall([]() -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(plat::GuardedCall([] { return 42; }), 42);
}

} // namespace
