// The device record file: loading its records and taking the record of a line.
#pragma once

#include "merge/ByteScan.h"
#include "platform/core/classes.h"
#include "platform/core/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace merge {

// What loading a record file came to.
enum class LoadResult {
    Loaded,       // the lists hold the file's records (none when it has no record line)
    NotOpened,    // the file is not there or cannot be opened
    ReadFailed,   // reading it failed
    NoMemory,     // its records do not fit into the memory that is left
    StillWritten, // another program is still writing it: left for a later run
    Held          // another program holds it open (a scanner, an indexer): left for a
                  // later run, since that says nothing about the file
};

} // namespace merge

// Loads the records of the record file into the two lists, in the order of its
// lines: entry i of keys is quote + key + quote of the i-th record line, entry i of
// quantities quote + quantity text + quote; lines without a record are passed over.
// The file is read piece by piece, so memory grows with its records, not with the
// file; the lists are emptied first and stay empty unless the result is Loaded.
// A UTF-8 byte order mark at the very start of the file is not part of the first key;
// hadLines (when given) tells whether the file held any line at all.
merge::LoadResult Datei_Laden(const AnsiString& path, char16_t separator, const String& quote,
                              TStringList& keys, TStringList& quantities, bool* hadLines = nullptr);

namespace merge {

namespace testing {
// Called after each piece of a record file has been read, with the bytes read so
// far: a test makes another program write to the file there. Null removes it.
void SetRecordReadHook(void (*hook)(std::int64_t bytesRead));
} // namespace testing

// The lines of a record file, from its bytes as they are read: a line ends at
// CR LF, a lone CR or a lone LF; a line end at the very end starts no further
// line, a last line without a line end counts; a NUL byte ends the text.
class RecordLines {
public:
    // The next bytes of the file; line(bytes) is called for every line they end.
    template <typename Fn> void Feed(std::string_view bytes, Fn&& line);
    // The end of the file: hands on a last line without a line end.
    template <typename Fn> void Finish(Fn&& line);
    // A NUL came: nothing after it counts.
    bool Ended() const { return ended_; }

private:
    std::string carry_; // the start of a line that the bytes so far have not ended
    bool afterCr_ = false;
    bool ended_ = false;
};

// The bytes of a record file without a UTF-8 byte order mark at their start.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// Splits bytes, taken from the ANSI code page, into lines by the rule above.
void SplitLines(std::string_view bytes, TStringList& lines);

// A record line: key, separator, quantity text. The key is everything before the
// first separator and holds no backslash; the quantity text is the (up to) 10
// characters after the separator. False for a line without a record: no
// separator, or a backslash before the first separator.
bool TakeRecord(const String& line, char16_t separator, String& key, String& quantity);

template <typename Fn> void RecordLines::Feed(std::string_view bytes, Fn&& line)
{
    if (ended_) return;
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
        ended_ = true;
    }
    std::size_t start = 0;
    if (afterCr_ && !bytes.empty()) {
        if (bytes[0] == '\n') start = 1; // the LF of a CR LF that the last bytes ended with
        afterCr_ = false;
    }
    for (;;) {
        const std::size_t end = FindLineEnd(bytes.data(), start, bytes.size());
        if (end == bytes.size()) {
            carry_.append(bytes.substr(start));
            return;
        }
        if (carry_.empty()) {
            line(bytes.substr(start, end - start));
        } else {
            carry_.append(bytes.substr(start, end - start));
            line(std::string_view(carry_));
            carry_.clear();
        }
        start = end + 1;
        if (bytes[end] == '\r') {
            if (start == bytes.size())
                afterCr_ = true;
            else if (bytes[start] == '\n')
                ++start;
        }
    }
}

template <typename Fn> void RecordLines::Finish(Fn&& line)
{
    if (!carry_.empty()) line(std::string_view(carry_));
    carry_.clear();
    afterCr_ = false;
}

} // namespace merge
