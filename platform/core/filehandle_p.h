// The native side of TFile, private to the file layer: platform/core/files.cpp keeps the
// read position, the injected faults and the step hook, and reaches the system only
// through these functions, which each platform implements in its own source file.
#pragma once

#include "platform/core/files.h"

#include <cstddef>
#include <cstdint>

namespace plat::detail {

// An open file of the system, opaque to the neutral code.
using NativeHandle = std::intptr_t;
constexpr NativeHandle kNoHandle = -1;

// Calls the step hook of the tests (see testing::SetStepHook). None when the step is
// to be done; otherwise the error the hook failed it with (testing::FailStep), which
// is then the system's last error: the caller returns as the system's failure would
// have made it.
testing::StepError Step(const char* step, const AnsiString& path);
// Makes the error the system's last error (errno, GetLastError).
void SetLastStepError(testing::StepError error);

// Opens without sharing, as TFile::Open describes for each mode. kNoHandle on failure;
// heldByOther then tells whether another opener holding the file made it fail.
NativeHandle NativeOpen(const AnsiString& path, TFile::Mode mode, bool& heldByOther);
// Every read and write names its offset: the position of the sequential reads and
// writes is TFile's, and the system's own file pointer is not used.
// Reads at offset until count bytes came or the file ended; the count, -1 on error.
std::int64_t NativeReadAt(NativeHandle handle, std::int64_t offset, void* buffer,
                          std::size_t count);
// Writes at offset; true when every byte was written.
bool NativeWriteAt(NativeHandle handle, std::int64_t offset, const void* buffer, std::size_t count);
// Writes the pieces one after the other from offset, as one write of them joined
// would; true when every byte was written.
bool NativeWritevAt(NativeHandle handle, std::int64_t offset, const TFile::Piece* pieces,
                    std::size_t count);
// Size in bytes, -1 on error.
std::int64_t NativeSize(NativeHandle handle);
// Starts sending the given range of written bytes to the disk without waiting for it
// (a platform without such a call does nothing).
void NativeStartWriteBack(NativeHandle handle, std::int64_t from, std::int64_t length);
// Waits until what was written is on the disk.
bool NativeSync(NativeHandle handle);
bool NativeClose(NativeHandle handle);

} // namespace plat::detail
