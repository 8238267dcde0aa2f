// Whether another opener holds a file, as the Linux side imitates the sharing
// violation of the desktop platform. Private to the POSIX file layer
// (files_posix.cpp, filehandle_posix.cpp). Paths are native (UTF-8).
#pragma once

#include <string>

namespace plat::posix {

// Whether a spreadsheet has the file open. LibreOffice takes no lock on the file
// itself on Linux: it marks a file it holds by a lock file ".~lock.<name>#" beside
// it, and writes its sheet back over the file at the next save. Such a file counts
// as held, as the file held by a spreadsheet is on Windows.
bool MarkedOpenBySpreadsheet(const std::string& native);

// Whether another opener holds the file without sharing: its exclusive flock, or
// the spreadsheet's mark above.
bool HeldByOther(const std::string& native);

} // namespace plat::posix
