// The device record file: loading its lines and taking the record of a line.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/types.h"

#include <memory>
#include <string_view>

// Loads the record file: on success hands a new line list to the caller and returns
// true. Returns false, with no list, when the file cannot be opened (or, with
// readFailed set, when reading it failed).
bool Datei_Laden(const AnsiString& path, std::unique_ptr<TStringList>& lines, bool& readFailed);

namespace merge {

// Splits the bytes up to the first NUL, taken from the ANSI code page, into lines
// ended by CR LF, a lone CR or a lone LF. A line end at the very end starts no
// further line; a last line without a line end counts.
void SplitLines(std::string_view bytes, TStringList& lines);

// A record line: key, separator, quantity text. The key is everything before the
// first separator and holds no backslash; the quantity text is the (up to) 10
// characters after the separator. False for a line without a record: no
// separator, or a backslash before the first separator.
bool TakeRecord(const String& line, char16_t separator, String& key, String& quantity);

} // namespace merge
