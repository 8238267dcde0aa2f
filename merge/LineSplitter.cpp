/*
 * Splits a byte stream into lines, reading through a Reader into one buffer that doubles when a
 * line does not fit. Each line's content is a view into that buffer and stays valid only until the
 * next call to Next, which may move or reallocate it.
 */
#include "merge/LineSplitter.h"

#include "merge/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace merge {

namespace {
// A buffer no larger than the input needs: a small list costs no large allocation.
std::size_t BufferFor(std::uint64_t size)
{
    // One byte over the input size lets the whole input be read without the buffer counting as
    // full, so it is not doubled before the end is seen.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size + 1, 1 << 12, kReadChunk));
}
} // namespace

LineSplitter::LineSplitter(InputFile& input)
    : LineSplitter([&input](char* buffer, std::size_t n) { return input.ReadInto(buffer, n); }, 0,
                   static_cast<std::uint64_t>(std::max<std::int64_t>(input.Size(), 0)))
{
}

LineSplitter::LineSplitter(Reader read, std::uint64_t base, std::uint64_t size)
    : read_(std::move(read)), buffer_(BufferFor(size)), base_(base)
{
}

bool LineSplitter::Fill()
{
    if (atEnd_) return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        base_ += pos_;
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::int64_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
    if (got <= 0) {
        failed_ = got < 0;
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

bool LineSplitter::Next(MasterLine& line)
{
    for (;;) {
        const char* data = buffer_.data();
        const std::size_t p = FindLineEnd(data, pos_ + scanned_, end_);
        // A CR counts as a line end only once the next byte is in the buffer or the input has
        // ended, so a CR LF split across reads is not cut into two lines.
        if (p < end_ && (data[p] == '\n' || p + 1 < end_ || atEnd_)) {
            std::size_t next = p + 1;
            if (data[p] == '\r' && next < end_ && data[next] == '\n') ++next;
            line.content = std::string_view(data + pos_, p - pos_);
            line.offset = base_ + pos_;
            pos_ = next;
            scanned_ = 0;
            return true;
        }
        scanned_ = p - pos_; // a CR at the very end is looked at again
        const bool stoppedAtCr = p < end_;
        if (!Fill()) {
            if (failed_) return false;
            if (stoppedAtCr) continue; // the CR is the file's last byte: it ends the line
            // Input that ends right after a line end gives no further, empty line.
            if (pos_ == end_) return false;
            line.content = std::string_view(buffer_.data() + pos_, end_ - pos_);
            line.offset = base_ + pos_;
            pos_ = end_;
            scanned_ = 0;
            return true;
        }
    }
}

} // namespace merge
