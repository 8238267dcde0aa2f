// The hand-off's marks: small files that say what the program was doing when it
// ended, so that the next run tells its own files from any others. A mark stands
// whole or not at all.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <vector>

namespace handoff {

// A digest of a file's bytes (ByteDigest, with the size). False when the file
// cannot be read. Not a protection against a crafted file: it tells the program's own
// bytes from others that stand under the same name by chance.
bool FileDigest(const AnsiString& path, AnsiString& digest);

// Writes the mark `path` with the lines `fields` (none holding a line break): the
// lines go into a scratch file beside it, which then replaces the mark in one step.
// Every mark is written here, so this is where its durability is decided.
bool WriteMark(const AnsiString& path, const std::vector<AnsiString>& fields);
// The lines of the mark `path`; false when there is none or it is not whole.
bool ReadMark(const AnsiString& path, std::vector<AnsiString>& fields);
// Deletes the mark (and a scratch file a crash left of it). True when none stands.
bool ClearMark(const AnsiString& path);

} // namespace handoff
