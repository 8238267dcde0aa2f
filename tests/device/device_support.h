// Helpers of the device tests: temporary folders, files, a fixed clock, a fake and a
// recorder of the vendor library's operations, and a host that records messages.
#pragma once

#include "device/Gelmar.h"
#include "device/Transfer.h"
#include "file_bytes.h"
#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace devtest {

namespace fs = std::filesystem;

inline const TDateTimeParts kFixedTime{2024, 12, 14, 9, 5, 3, 250};
inline const char* const kFixedStamp = "2024121412090503";

// A fresh folder, removed again at the end.
class TempDir : public testsupport::TScratchFolder {
public:
    TempDir() : TScratchFolder("morvek-device") {}
};

// Changes the working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        fs::current_path(previous_, ec);
    }

private:
    fs::path previous_;
};

using testsupport::Fixture;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The names in a folder, in name order.
inline std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline String Text(const fs::path& path, const std::string& tail = "")
{
    return FromUtf8(path.string() + tail);
}

// Every call of an operation and every message as a line, in order.
using CallLog = std::vector<std::string>;

class RecordingHost final : public ITransferHost {
public:
    explicit RecordingHost(CallLog& log) : log_(log) {}
    void Message(const String& text) override
    {
        messages.push_back(text);
        log_.push_back("Message " + ToUtf8(text));
    }
    std::vector<String> messages;

private:
    CallLog& log_;
};

// Forwards every operation to another implementation and logs it.
class RecordingGelmar final : public IGelmar {
public:
    RecordingGelmar(IGelmar& target, CallLog& log) : target_(target), log_(log) {}
    std::int32_t CountDevices() override
    {
        log_.push_back("Count");
        return target_.CountDevices();
    }
    std::int32_t DescriptionLength() override
    {
        log_.push_back("Length");
        return target_.DescriptionLength();
    }
    std::int32_t Describe(std::int32_t index, char* buffer, std::int32_t* length) override
    {
        log_.push_back("Describe " + std::to_string(index) + " " + std::to_string(*length));
        return target_.Describe(index, buffer, length);
    }
    std::int32_t Open(std::int32_t kind, std::int32_t number) override
    {
        log_.push_back("Open " + std::to_string(kind) + " " + std::to_string(number));
        return target_.Open(kind, number);
    }
    std::int32_t Fetch(std::int32_t handle, const char* devicePath, const char* pcPath) override
    {
        log_.push_back("Fetch " + AnsiToUtf8(devicePath));
        return target_.Fetch(handle, devicePath, pcPath);
    }
    std::int32_t Remove(std::int32_t handle, const char* devicePath) override
    {
        log_.push_back("Remove " + AnsiToUtf8(devicePath));
        return target_.Remove(handle, devicePath);
    }
    std::int32_t Send(std::int32_t handle, const char* pcPath, const char* devicePath) override
    {
        log_.push_back("Send " + AnsiToUtf8(pcPath) + " " + AnsiToUtf8(devicePath));
        return target_.Send(handle, pcPath, devicePath);
    }
    std::int32_t Close(std::int32_t handle) override
    {
        log_.push_back("Close");
        return target_.Close(handle);
    }

private:
    IGelmar& target_;
    CallLog& log_;
};

// Fixes the clock for the life of the object.
class FixedClock {
public:
    explicit FixedClock(TDateTimeParts now = kFixedTime)
    {
        plat::SetClockForTesting([now] { return now; });
    }
    ~FixedClock() { plat::SetClockForTesting({}); }
};

} // namespace devtest
