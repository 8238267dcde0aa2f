// Another process that holds a file opened without sharing, like another program
// that has it open: on Linux `flock FILE sleep`, on Windows morvek-test-holder.exe
// (share mode 0). The constructor returns once the file is held (it raises
// std::runtime_error when the other process cannot take it); the destructor ends the
// process and waits until the file is free again.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

class OtherProcessHolding {
public:
    explicit OtherProcessHolding(const std::filesystem::path& path);
    ~OtherProcessHolding();
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

private:
    std::filesystem::path path_;
    std::intptr_t process_ = -1; // the process id, or on Windows its handle
};

} // namespace testsupport
