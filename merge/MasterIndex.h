// The index pass of the master list merge: the lines of the master list into the
// key plan, a large list in two halves on two threads.
#pragma once

#include "handoff/ByteDigest.h"
#include "merge/KeyPlan.h"
#include "merge/MergeFiles.h"

#include <cstdint>

namespace merge {

using handoff::ByteDigest;

// A master list of at least this many bytes is indexed in two halves on two threads.
inline constexpr std::int64_t kSplitIndexFrom = std::int64_t{4} << 20;

// Reads the master list `in` (open, at its start) and adds its lines to `plan`.
// `split` receives where the two halves meet (0: the list was read as a whole),
// `indexed` the digests of the bytes read: of the whole list in the first, or of the
// two halves. False when the list could not be read; anything else that keeps the
// index from being built (a failure to allocate) is thrown.
bool IndexMasterList(InputFile& in, KeyPlan& plan, std::uint64_t& split, ByteDigest (&indexed)[2]);

namespace testing {
// Sets that size (kSplitIndexFrom unless set; 0 splits every list that has a line
// end past its middle).
void SetSplitIndexFrom(std::int64_t bytes);
// Makes the indexing of the master list fail to allocate (std::bad_alloc) at its
// first line that starts at or after offset; -1 switches that off.
void FailIndexAllocationAt(std::int64_t offset);
} // namespace testing

} // namespace merge
