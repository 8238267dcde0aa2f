// Another process that holds a file open, like another program that has it open: on
// Linux `flock FILE sleep`, on Windows morvek-test-holder.exe, which opens it with
// the share mode asked for (0 unless asked: without sharing). The constructor returns
// once the file is held (it raises std::runtime_error when the other process cannot
// take it); Release, or else the destructor, ends the process and waits until the
// file is free again.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

// What the other process lets further openers do while it holds the file: Windows'
// FILE_SHARE_READ, FILE_SHARE_WRITE and FILE_SHARE_DELETE, to be or-ed. The flock on
// Linux knows no such thing: it excludes every open without sharing whatever is asked.
enum Share : unsigned { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };

class OtherProcessHolding {
public:
    explicit OtherProcessHolding(const std::filesystem::path& path, unsigned share = kShareNone);
    ~OtherProcessHolding();
    // Ends the other process now (a test lets go of the file in the middle of a step).
    void Release();
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

private:
    std::filesystem::path path_;
    std::intptr_t process_ = -1; // the process id, or on Windows its handle
};

} // namespace testsupport
