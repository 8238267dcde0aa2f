// The fixture of the tests that run the transfer with the stand-in libraries of the
// build (MORVEK_BIN_DIR), loaded by the program's loader: devices are the sub-folders
// of <tmp>/Geraete, each holding a record file at \Daten\~Inventur.txt.
#pragma once

#include "device/GelmarLibrary.h"
#include "device/Transfer.h"
#include "device_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifdef _WIN32
#include "win_compat.h" // setenv, unsetenv
#endif

namespace devtest {

class StandInFixture : public ::testing::Test {
protected:
    StandInFixture() : host(log)
    {
        devices = dir.path() / "Geraete";
        fs::create_directories(devices);
        setenv("GELMAR_GERAETE", devices.string().c_str(), 1);
        std::string error;
        library = LoadGelmarLibrary(MORVEK_BIN_DIR, error);
        EXPECT_NE(library, nullptr) << error;
        settings.Source_Datei = u"\\Daten\\~Inventur.txt";
    }
    ~StandInFixture() override { unsetenv("GELMAR_GERAETE"); }

    // A device folder holding a record file at relativePath (UTF-8, "/"-separated),
    // or none when content is empty.
    fs::path AddDevice(const std::string& name, const std::string& content,
                       const std::string& relativePath = "Daten/~Inventur.txt")
    {
        const fs::path folder = devices / name;
        fs::create_directories(folder);
        if (!content.empty()) WriteBytes(folder / relativePath, content);
        return folder;
    }

    void Run()
    {
        ASSERT_NE(library, nullptr);
        RecordingGelmar recorder(*library, log);
        RunTransfer(settings, recorder, buffers, memory, host);
    }

    TempDir dir;
    fs::path devices;
    FixedClock clock;
    CallLog log;
    RecordingHost host;
    std::unique_ptr<IGelmar> library;
    TransferBuffers buffers;
    TransferMemory memory;
    TransferSettings settings;
};

} // namespace devtest
