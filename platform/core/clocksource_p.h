// What each system provides beneath plat::Now() (platform/core/clock.cpp): its own local
// date and time. Included by the clock's sources only.
#pragma once

#include "platform/core/clock.h"

namespace plat::detail {
TDateTimeParts SystemNow();
} // namespace plat::detail
