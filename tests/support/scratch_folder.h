// A fresh folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TScratchFolder {
public:
    // A new folder "<prefix>-<unique>" in base (the system's temporary folder unless
    // given); raises std::runtime_error when it cannot be made.
    explicit TScratchFolder(const std::string& prefix = "morvek",
                            const std::filesystem::path& base = {});
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A memory file system where there is one (/dev/shm), else the temporary folder:
// for tests whose files are many, large or synced often.
std::filesystem::path MemoryFolderBase();

} // namespace testsupport
