// The lines of the master list, read front to back with their places in the file.
// A line ends at CR LF, a lone CR or a lone LF; a last line without a line end
// counts.
#pragma once

#include "merge/MergeFiles.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace merge {

struct MasterLine {
    std::string_view content; // the bytes before the line end
    std::uint64_t offset = 0; // place of the first byte in the file
};

class LineSplitter {
public:
    // Reads up to n bytes into the buffer: bytes read, 0 at the end, -1 on an error.
    using Reader = std::function<std::int64_t(char* buffer, std::size_t n)>;

    explicit LineSplitter(InputFile& input);
    // The lines of the `size` bytes that `read` delivers, the first of them at file
    // offset `base`.
    LineSplitter(Reader read, std::uint64_t base, std::uint64_t size);
    // The next line; false at the end of the input or on a read error (Failed()).
    bool Next(MasterLine& line);
    bool Failed() const { return failed_; }

private:
    bool Fill();

    Reader read_;
    bool failed_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;     // first byte of the next line
    std::size_t scanned_ = 0; // bytes after pos_ known to hold no line end
    std::size_t end_ = 0;
    std::uint64_t base_ = 0; // file offset of buffer_[0]
    bool atEnd_ = false;
};

} // namespace merge
