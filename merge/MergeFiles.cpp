/*
 * Implements buffered reading and writing for the merge over plat::TFile. InputFile keeps a window
 * pos_..end_ into buffer_: Next and NextChunk consume from it and refill it with one whole-buffer
 * read, while ReadInto bypasses it. OutputFile collects Write and Put bytes in buffer_ and Gather
 * pieces in pending_. Each write path flushes buffer_ before pending pieces go out, so bytes keep
 * their order. Any read or write error sets failed_, which every later call reports.
 */
#include "merge/MergeFiles.h"

#include <algorithm>

namespace merge {
bool InputFile::Open(const AnsiString& path)
{
    path_ = path;
    pos_ = end_ = 0;
    failed_ = false;
    if (!file_.Open(path, plat::TFile::Mode::Read)) return false;
    // No larger than the file needs: a small file costs no large allocation.
    const std::int64_t size = file_.Size();
    // The buffer is one byte more than the file, within bounds: a 100-byte file gets 4096 bytes, a
    // large one kReadChunk. A negative size gives 0, which also clamps to 4096.
    buffer_.resize(static_cast<std::size_t>(
        std::clamp<std::int64_t>(size + 1, 1 << 12, static_cast<std::int64_t>(kReadChunk))));
    return true;
}

int InputFile::Refill(unsigned char& byte)
{
    // After a failure this keeps returning -1; on a file that was never opened, or was closed, it
    // returns 0 like an end of file.
    if (failed_ || !file_.IsOpen()) return failed_ ? -1 : 0;
    const std::int64_t got = file_.Read(buffer_.data(), buffer_.size());
    if (got < 0) {
        failed_ = true;
        return -1;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    // At the end pos_ and end_ are both 0, so every later Next comes back here and reads again.
    if (end_ == 0) return 0;
    byte = static_cast<unsigned char>(buffer_[pos_++]);
    return 1;
}

std::string_view InputFile::NextChunk()
{
    // Bytes that Next left buffered are handed out first, so switching from Next to NextChunk
    // skips nothing.
    if (pos_ < end_) {
        std::string_view rest(buffer_.data() + pos_, end_ - pos_);
        pos_ = end_;
        return rest;
    }
    if (failed_ || !file_.IsOpen()) return {};
    const std::int64_t got = file_.Read(buffer_.data(), buffer_.size());
    if (got < 0) {
        failed_ = true;
        return {};
    }
    // The whole chunk counts as consumed; the view is valid only until the next read reuses
    // buffer_.
    pos_ = end_ = static_cast<std::size_t>(got);
    return std::string_view(buffer_.data(), end_);
}

std::int64_t InputFile::ReadInto(char* buffer, std::size_t count)
{
    if (failed_ || !file_.IsOpen()) return failed_ ? -1 : 0;
    const std::int64_t got = file_.Read(buffer, count);
    if (got < 0) failed_ = true;
    return got;
}

bool InputFile::Restart()
{
    pos_ = end_ = 0;
    return !failed_ && file_.Seek(0);
}

void InputFile::Close()
{
    file_.Close();
    pos_ = end_ = 0;
}

bool OutputFile::Create(const AnsiString& path)
{
    path_ = path;
    buffer_.clear();
    pending_.clear();
    failed_ = false;
    // Created anew, never written through whatever was planted under the name (a
    // link, another user's file): output folders are often shared.
    return file_.Open(path, plat::TFile::Mode::CreateNew);
}

void OutputFile::Spill(std::string_view bytes)
{
    Flush();
    // After the flush the buffer is empty: a piece of at least kCapacity bytes is written directly
    // without a copy, and a smaller one is buffered.
    if (bytes.size() >= kCapacity) {
        if (!failed_ && !file_.Write(bytes.data(), bytes.size())) failed_ = true;
    } else {
        buffer_.append(bytes);
    }
}

bool OutputFile::WritePending()
{
    if (pending_.empty()) return !failed_;
    // Buffered bytes are flushed first so that they reach the file ahead of the gathered pieces.
    Flush();
    if (!failed_ && !file_.WritePieces(pending_.data(), pending_.size())) failed_ = true;
    pending_.clear();
    return !failed_;
}

bool OutputFile::Flush()
{
    if (!buffer_.empty()) {
        if (!failed_ && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }
    return !failed_;
}

bool OutputFile::Close()
{
    if (!file_.IsOpen()) return !failed_;
    WritePending();
    Flush();
    if (!file_.Close()) failed_ = true;
    return !failed_;
}

} // namespace merge
