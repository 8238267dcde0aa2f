// The leftover patterns that a program run has cleared already: each is searched
// for once per run, not every cycle. Owned by whoever runs the cycles, so that two
// of them in one process (two windows, two tests) do not share it.
#pragma once

#include "platform/core/types.h"

#include <set>

namespace handoff {

struct ClearedLeftovers {
    std::set<AnsiString> patterns;
};

} // namespace handoff
