// The command line and text output of command-line programs. Linux: the arguments
// as they come (UTF-8) and UTF-8 output. Windows: the arguments from the wide
// command line (a path with "ä" arrives whole, not in the ANSI code page), and text
// written to a console as wide text, so that it reads right whatever the console's
// code page; redirected output is UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// The program's arguments in UTF-8, the program's name first.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Writes UTF-8 text to stdout or stderr and flushes it.
void WriteText(std::FILE* stream, const std::string& utf8);

} // namespace plat
