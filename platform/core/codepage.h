// Conversions between control text (UTF-16), the ANSI code page and UTF-8.
//
// The ANSI code page is the system's: Windows-1252 on Linux, and on Windows the one
// GetACP names (Windows-1252 on German and Western systems). For Windows-1252 the
// conversions use their own table, so file contents stay bytes end to end: reading a
// file and writing it back through FromAnsi/ToAnsi gives the same bytes for every
// byte value (the five bytes Windows-1252 leaves undefined map to the C1 control
// characters of the same code, as the system's own tables do). Any other code page
// goes through the system's conversions.
#pragma once

#include "platform/core/types.h"

#include <string_view>

// UTF-16 text to the ANSI code page; a character without a byte there becomes '?'.
AnsiString ToAnsi(const String& text);
// ANSI code page bytes to UTF-16; for Windows-1252 total and reversible.
String FromAnsi(std::string_view bytes);

// UTF-8 <-> UTF-16, for the file system (Linux paths are UTF-8) and terminal output.
std::string ToUtf8(const String& text);
String FromUtf8(std::string_view utf8);

// Appends one code point as UTF-8, or as UTF-16 (a surrogate pair above U+FFFF).
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(String& out, char32_t cp);

// ANSI code page bytes to UTF-8, and back (unmappable characters become '?').
std::string AnsiToUtf8(std::string_view bytes);
AnsiString Utf8ToAnsi(std::string_view utf8);

namespace plat::testing {
// Converts as the system's ANSI code page were `codePage` (1252, or on Windows any
// code page the system knows); 0 asks the system again.
void SetAnsiCodePageForTesting(unsigned codePage);
} // namespace plat::testing
