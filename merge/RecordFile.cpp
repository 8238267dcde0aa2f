#include "merge/RecordFile.h"

#include "merge/ByteOrderMark.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

using merge::LoadResult;

// The size of the pieces a record file is read in.
constexpr std::size_t kPiece = std::size_t{1} << 16;

std::atomic<void (*)(std::int64_t)> readHook{nullptr};

LoadResult Load(plat::TFile& file, const AnsiString& path, char16_t separator, const String& quote,
                TStringList& keys, TStringList& quantities, bool& hadLines)
{
    const std::int64_t size = file.Size();
    if (size < 0) return LoadResult::ReadFailed;
    // No larger than the file needs: a small file costs no large allocation.
    std::vector<char> buffer(
        static_cast<std::size_t>(std::clamp<std::int64_t>(size + 1, 1 << 12, kPiece)));
    merge::RecordLines lines;
    String key;
    String quantity;
    const auto take = [&](std::string_view bytes) {
        hadLines = true;
        if (merge::TakeRecord(FromAnsi(bytes), separator, key, quantity)) {
            keys.Add(quote + key + quote);
            quantities.Add(quote + quantity + quote);
        }
    };
    std::int64_t read = 0;
    while (!lines.Ended()) {
        const std::int64_t got = file.Read(buffer.data(), buffer.size());
        if (got < 0) return LoadResult::ReadFailed;
        if (got == 0) break;
        std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
        // A UTF-8 byte order mark at the very start is not part of the first key.
        if (read == 0) piece = merge::WithoutByteOrderMark(piece);
        read += got;
        lines.Feed(piece, take);
        if (const auto hook = readHook.load()) hook(read);
    }
    lines.Finish(take);
    // A file that grew (or shrank) while it was read, or that a writer has open now,
    // was not complete when it was read: it is taken once it stays as it is.
    if ((!lines.Ended() && read != size) || file.Size() != size || plat::WrittenByOther(path))
        return LoadResult::StillWritten;
    return LoadResult::Loaded;
}

} // namespace

LoadResult Datei_Laden(const AnsiString& path, char16_t separator, const String& quote,
                       TStringList& keys, TStringList& quantities, bool* hadLines)
{
    bool lines = false;
    keys.Clear();
    quantities.Clear();
    if (!plat::FileExists(path)) return LoadResult::NotOpened;
    // A record file that another program is still writing into the output folder.
    if (plat::WrittenByOther(path)) return LoadResult::StillWritten;
    plat::TFile file;
    if (!file.Open(path, plat::TFile::Mode::Read))
        return file.HeldByOther() ? LoadResult::Held : LoadResult::NotOpened;
    LoadResult result = LoadResult::NoMemory;
    try {
        result = Load(file, path, separator, quote, keys, quantities, lines);
    } catch (const std::bad_alloc&) {
        // A record file too large for the memory left: the lists give their memory
        // back before anything else is done (a message box needs some as well).
    }
    if (result != LoadResult::Loaded) {
        keys.Clear();
        quantities.Clear();
    }
    if (hadLines) *hadLines = lines;
    return result;
}

namespace merge {

std::string_view WithoutByteOrderMark(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    return bytes;
}

void testing::SetRecordReadHook(void (*hook)(std::int64_t bytesRead))
{
    readHook = hook;
}

void SplitLines(std::string_view bytes, TStringList& lines)
{
    RecordLines splitter;
    const auto add = [&](std::string_view line) { lines.Add(FromAnsi(line)); };
    splitter.Feed(bytes, add);
    splitter.Finish(add);
}

bool TakeRecord(const String& line, char16_t separator, String& key, String& quantity)
{
    for (std::size_t p = 0; p < line.size(); ++p) {
        if (line[p] == separator) {
            key = line.substr(0, p);
            quantity = line.substr(p + 1, 10);
            return true;
        }
        if (line[p] == u'\\') return false;
    }
    return false;
}

} // namespace merge
