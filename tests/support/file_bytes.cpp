/*
 * Reads and writes whole files as raw bytes and finds the fixtures below MORVEK_TEST_DATA. Fixture
 * joins that folder with the UTF-8 relative path through FixturePath and Utf8Path, then reads it
 * with ReadBytes and turns an empty result into an exception.
 */
#include "file_bytes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

std::optional<std::string> ReadBytes(const fs::path& path)
{
    std::error_code ec;
    // A folder, a missing path or a failed status check all give nothing, and the error code keeps
    // is_regular_file from throwing.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failed final flush count as a failed write too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path Utf8Path(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path FixturePath(const std::string& relative)
{
    return fs::path(MORVEK_TEST_DATA) / Utf8Path(relative);
}

std::string Fixture(const std::string& relative)
{
    const std::optional<std::string> bytes = ReadBytes(FixturePath(relative));
    if (!bytes) throw std::runtime_error("no fixture " + relative);
    return *bytes;
}

} // namespace testsupport
