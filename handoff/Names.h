// The numbering of names in the output and backup folders: "_<n>" before the
// extension, within a range the program can always continue.
#pragma once

#include "platform/core/types.h"

#include <functional>

namespace handoff {

// The highest number the program gives. A name numbered past it (or with a leading
// zero, or "_0", "_1") is no numbered name of the program's: it is passed over, never
// taken as a copy and never a reason to stop numbering.
constexpr int kHighestNumber = 99999;

// path itself for n = 1, otherwise "_<n>" (any n) put before the extension of its file-name
// part, or appended when that name has none ("a/Inventur.txt", 2: "a/Inventur_2.txt").
// The file-name part follows the last "/" or "\".
AnsiString Numbered(const AnsiString& path, int n);

// Numbered taken back: for "a/Inventur_3.txt" gives "a/Inventur.txt" and n = 3; for a
// name without a number of the range the name itself and n = 1.
AnsiString Unnumbered(const AnsiString& path, int& n);

// The number `name` (a bare name) has among the copies of `plainName`: 1 for the name
// itself, n for Numbered(plainName, n) within the range, the same for one of those
// followed by a dot and more (a claimed copy, "~Inventur_2.txt.3.uebergabe"), 0 for
// any other name.
int CopyNumber(const AnsiString& name, const AnsiString& plainName);

// The first number from `from` on whose Numbered(base, n) is not taken: the one
// search for a free name. Past `highest` it gives 0: there is none.
int FreeNumber(const AnsiString& base, int from,
               const std::function<bool(const AnsiString&)>& taken, int highest = kHighestNumber);

} // namespace handoff
