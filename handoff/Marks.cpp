#include "handoff/Marks.h"

#include "handoff/ByteDigest.h"
#include "platform/core/files.h"

#include <string>

namespace handoff {
namespace {

// The first line of every mark and its last one: a mark without both is not whole.
const AnsiString kHead = "Morvek-Marke 1";
const AnsiString kEnd = "Ende";

AnsiString ScratchOf(const AnsiString& path)
{
    return path + ".neu";
}

bool ReadWhole(const AnsiString& path, AnsiString& bytes)
{
    plat::TFile file;
    if (!file.Open(path, plat::TFile::Mode::Read)) return false;
    const std::int64_t size = file.Size();
    if (size < 0 || size > (1 << 16)) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    return file.Read(bytes.data(), bytes.size()) == size;
}

} // namespace

bool FileDigest(const AnsiString& path, AnsiString& digest)
{
    plat::TFile file;
    if (!file.Open(path, plat::TFile::Mode::Read)) return false;
    ByteDigest bytes;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::int64_t got = file.Read(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        bytes.Add(buffer.data(), static_cast<std::size_t>(got));
    }
    // The size, then the digest in 16 hex digits (no printf: its 64-bit formats differ
    // between the C libraries of the two builds).
    const std::uint64_t value = bytes.Value();
    digest = std::to_string(bytes.Bytes()) + ":";
    for (int shift = 60; shift >= 0; shift -= 4)
        digest += "0123456789abcdef"[(value >> shift) & 0xF];
    return true;
}

bool WriteMark(const AnsiString& path, const std::vector<AnsiString>& fields)
{
    AnsiString text = kHead + "\n";
    for (const AnsiString& field : fields) {
        if (field.find_first_of("\r\n") != AnsiString::npos) return false;
        text += field + "\n";
    }
    text += kEnd + "\n";
    const AnsiString scratch = ScratchOf(path);
    plat::TFile file;
    // Closing a written TFile waits for the disk: the mark is whole on the disk
    // before it takes its name.
    if (!file.Open(scratch, plat::TFile::Mode::CreateNew) || !file.Write(text.data(), text.size()) ||
        !file.Close()) {
        file.Close();
        plat::DeleteFile(scratch);
        return false;
    }
    if (plat::ReplaceFile(scratch, path)) return true;
    plat::DeleteFile(scratch);
    return false;
}

bool ReadMark(const AnsiString& path, std::vector<AnsiString>& fields)
{
    fields.clear();
    AnsiString bytes;
    if (!ReadWhole(path, bytes)) return false;
    std::vector<AnsiString> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = bytes.find('\n', at)) != AnsiString::npos; at = end + 1)
        lines.push_back(bytes.substr(at, end - at));
    if (at != bytes.size() || lines.size() < 2 || lines.front() != kHead || lines.back() != kEnd)
        return false;
    fields.assign(lines.begin() + 1, lines.end() - 1);
    return true;
}

bool ClearMark(const AnsiString& path)
{
    if (plat::NameTaken(ScratchOf(path))) plat::DeleteFile(ScratchOf(path));
    return !plat::NameTaken(path) || plat::DeleteFile(path);
}

} // namespace handoff
