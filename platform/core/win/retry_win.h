// Retrying a file operation that another program holds the file against for a
// moment. Virus scanners, indexers and sync clients open a new or changed file
// briefly; the open, rename, move or replacement that meets one fails with a sharing
// or access violation although a moment later it would work. Private to the
// Windows file layer (files_win.cpp, filehandle_win.cpp).
#pragma once

#include <functional>

namespace win {

// How often a held file is tried again, and the first pause: 25 ms, then 50, 75 ...
// (about 1.4 s in all), as long as a scanner holds a file it has just seen.
inline constexpr int kHeldRetries = 10;
inline constexpr int kHeldPauseMs = 25;

// Runs op, a Win32 file call that leaves its error in the last error when it returns
// false. A sharing, lock or access violation is tried again up to kHeldRetries times,
// each after a pause through plat::Pause (the clock's seam, so tests pass over it);
// any other failure counts at once. The last error is that of the last try.
bool RetryWhileHeld(const std::function<bool()>& op);

} // namespace win
