// The text encodings of a settings file, apart from its grammar (regfile.h): which
// bytes hold which UTF-8 text, and the bytes the store writes for a text. Plain C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::regfile {

// The first line of the older form, whose text is 8-bit in the ANSI code page.
inline constexpr std::string_view kHeader4 = "REGEDIT4";

// The bytes of a file in any of the forms read, as UTF-8 text with the file's lines
// (and line ends) as they are. Not ok for UTF-16 that breaks off or holds a lone
// surrogate, with the line and why.
struct DecodedFile {
    bool ok = false;
    std::string text;
    int line = 0;      // where decoding failed (1-based)
    std::string error; // what failed, German
};
DecodedFile DecodeFile(std::string_view bytes);

// The text in the form of the file: UTF-16LE with its byte order mark, CR LF line
// ends. Empty optional for a text that is not UTF-8.
std::optional<std::string> FileBytes(std::string_view text);

} // namespace plat::regfile
