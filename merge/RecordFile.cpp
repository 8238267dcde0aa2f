#include "merge/RecordFile.h"

#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <vector>

bool Datei_Laden(const AnsiString& path, std::unique_ptr<TStringList>& lines, bool& readFailed)
{
    readFailed = false;
    if (!plat::FileExists(path)) return false;
    plat::TFile file;
    if (!file.Open(path, plat::TFile::Mode::Read)) return false;
    const std::int64_t size = file.Size();
    if (size < 0 || !file.Seek(0)) {
        readFailed = true;
        return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t filled = 0;
    while (filled < static_cast<std::size_t>(size)) {
        const std::int64_t got =
            file.Read(buffer.data() + filled, static_cast<std::size_t>(size) - filled);
        if (got < 0) {
            readFailed = true;
            return false;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    buffer[filled] = '\0';
    file.Close();
    auto list = std::make_unique<TStringList>();
    merge::SplitLines(std::string_view(buffer.data(), filled), *list);
    lines = std::move(list);
    return true;
}

namespace merge {

void SplitLines(std::string_view bytes, TStringList& lines)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.Add(FromAnsi(bytes.substr(start)));
            break;
        }
        lines.Add(FromAnsi(bytes.substr(start, end - start)));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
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
