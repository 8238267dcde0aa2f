// Buffered reading and writing of the merge's files over plat::TFile. The bytes
// that reach the file are exactly the bytes handed to Write, in order; a read or
// write error is remembered so that the merge can stop instead of handing on a
// truncated list.
#pragma once

#include "platform/core/files.h"
#include "platform/core/types.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace merge {

// The size of the pieces the merge reads its files in: small enough that a piece is
// still in the processor's cache when it is scanned and written on.
inline constexpr std::size_t kReadChunk = std::size_t{1} << 18;

// A file read front to back, one byte or one chunk at a time.
class InputFile {
public:
    // Opens an existing file for reading, without sharing.
    bool Open(const AnsiString& path);
    // 1: a byte was delivered; 0: end of the file; -1: read error (sticky).
    int Next(unsigned char& byte)
    {
        if (pos_ < end_) {
            byte = static_cast<unsigned char>(buffer_[pos_++]);
            return 1;
        }
        return Refill(byte);
    }
    // The next chunk of the file: an empty view at the end or on error (see Failed).
    std::string_view NextChunk();
    // Reads up to count bytes past what Next/NextChunk buffered: bytes read, 0 at
    // the end, -1 on error (sticky). Use either this or Next/NextChunk on a file.
    std::int64_t ReadInto(char* buffer, std::size_t count);
    // Reads at an offset without touching the reading above (several threads may).
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) const
    {
        return file_.ReadAt(static_cast<std::int64_t>(offset), buffer, count);
    }
    std::int64_t Size() { return file_.Size(); }
    // Starts reading again from the beginning, keeping the file open (and held).
    bool Restart();
    bool Failed() const { return failed_; }
    void Close();
    const AnsiString& Path() const { return path_; }

private:
    int Refill(unsigned char& byte);

    plat::TFile file_;
    AnsiString path_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;
};

// A file created anew and written front to back. Its buffer grows with what
// is written through it, so a small file costs no large allocation.
class OutputFile {
public:
    // Creates the file anew, without sharing: what stood under the name (a file or a
    // link) is removed first, and the new file never follows a link.
    bool Create(const AnsiString& path);
    // For the rewind copy: it is read by nobody the run hands files to, so its close
    // need not wait for the disk.
    void SetScratch() { file_.SetSyncOnClose(false); }
    void Write(std::string_view bytes)
    {
        if (!pending_.empty()) WritePending();
        if (buffer_.size() + bytes.size() > kCapacity)
            Spill(bytes);
        else
            buffer_.append(bytes);
    }
    void Put(char byte)
    {
        if (!pending_.empty()) WritePending();
        if (buffer_.size() >= kCapacity) Flush();
        buffer_.push_back(byte);
    }
    // Adds bytes that stay where they are until WritePending(), which writes them
    // from there, without a copy (after anything Write buffered).
    void Gather(std::string_view bytes)
    {
        if (!bytes.empty()) pending_.push_back({bytes.data(), bytes.size()});
    }
    bool WritePending();
    // True while every byte so far has reached the file.
    bool Flush();
    bool Failed() const { return failed_; }
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes what is buffered and closes; false when any write or the close failed.
    bool Close();
    const AnsiString& Path() const { return path_; }

private:
    static constexpr std::size_t kCapacity = 1 << 20;
    void Spill(std::string_view bytes);

    plat::TFile file_;
    AnsiString path_;
    std::string buffer_;
    std::vector<plat::TFile::Piece> pending_;
    bool failed_ = false;
};

} // namespace merge
