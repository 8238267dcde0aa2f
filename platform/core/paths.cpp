// The folder and file-name parts of a path.
#include "platform/core/paths.h"

namespace plat {

namespace {

// Where the file-name part starts: just after the last delimiter, or at 0.
std::size_t NameStart(std::string_view path)
{
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? 0 : last + 1;
}

} // namespace

bool IsPathDelimiter(char c)
{
    return c == '\\' || c == '/';
}

std::string ExtractFilePath(std::string_view path)
{
    return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(NameStart(path)));
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && !IsPathDelimiter(result.back())) result += kPathDelimiter;
    return result;
}

} // namespace plat
