// The system's side of codepage.h: which ANSI code page the system uses, and the
// conversions for one that is not Windows-1252 (whose table codepage.cpp holds).
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace plat::codepage {

inline constexpr unsigned kWindows1252 = 1252;

// The system's ANSI code page: Windows-1252 on Linux, GetACP on Windows.
unsigned SystemCodePage();
// Bytes of `codePage` to UTF-16, and back ('?' for a character without a byte).
// Only called for a code page other than Windows-1252.
String SystemFromAnsi(std::string_view bytes, unsigned codePage);
AnsiString SystemToAnsi(const String& text, unsigned codePage);

} // namespace plat::codepage
