// Shared helpers of the merge tests: a scratch folder, a host that records the
// message boxes, and a lock held by another process.
#pragma once

#include "file_bytes.h"
#include "merge/MergeRun.h"
#include "other_process.h"
#include "platform/core/types.h"
#include "scratch_folder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mergetest {

namespace fs = std::filesystem;

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Records every message box (as UTF-8) and whether the main window was closed.
class RecordingHost : public IMergeHost {
public:
    void Message(const String& text) override;
    void CloseMainWindow() override { ++closes; }
    std::vector<std::string> messages;
    int closes = 0;
};

// A fresh folder with "out/" (output folder) and "bak/" (backup folder).
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Root() const { return root_; }
    fs::path Out(const std::string& name = {}) const { return root_ / "out" / name; }
    fs::path Bak(const std::string& name = {}) const { return root_ / "bak" / name; }
    // Settings for a run over this folder: master "master.csv", export "export.csv".
    MergeSettings Settings() const;
    std::string OutPrefix() const { return Out().string(); } // ends with "/"

private:
    testsupport::TScratchFolder folder_;
    fs::path root_;
};

// Another process that holds a file opened without sharing, like another program
// that has it open.
using OtherProcessLock = testsupport::OtherProcessHolding;

// The folder of the merge fixtures.
fs::path DataDir();

} // namespace mergetest
