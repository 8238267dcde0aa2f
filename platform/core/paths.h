// The folder and file-name parts of a path.
//
// Paths reach the program from settings written on either system, so both "\" and
// "/" separate folders, whichever system the program runs on.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The delimiter this system's own paths use, put where a delimiter is added.
#ifdef _WIN32
inline constexpr char kPathDelimiter = '\\';
#else
inline constexpr char kPathDelimiter = '/';
#endif

// True for "\" and "/".
bool IsPathDelimiter(char c);
// The folder part of path: everything up to and including its last delimiter; empty
// when it has none.
std::string ExtractFilePath(std::string_view path);
// The file-name part of path: everything after its last delimiter; all of it when it
// has none, empty when it ends with one.
std::string ExtractFileName(std::string_view path);
// path with kPathDelimiter appended unless it is empty or already ends with a delimiter.
std::string IncludeTrailingPathDelimiter(std::string_view path);

} // namespace plat
