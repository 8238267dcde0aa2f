// Names no other test takes at the same time.
#pragma once

#include <string>

namespace testsupport {

// "<process id>-<time>-<counter>": unique among the processes running at once and
// within one; the time keeps a name a killed run left behind from being taken again.
std::string UniqueName();

} // namespace testsupport
