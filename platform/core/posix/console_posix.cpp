/*
 * Copies argv as given into the argument list and writes UTF-8 text to a stream unchanged,
 * flushing it at once.
 */
#include "platform/core/console.h"

namespace plat {

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void WriteText(std::FILE* stream, const std::string& utf8)
{
    std::fputs(utf8.c_str(), stream);
    std::fflush(stream);
}

} // namespace plat
