// What each system provides beneath plat::Now() and plat::Pause()
// (platform/core/clock.cpp): its own local date and time, and its own sleep. Included by the
// clock's sources only.
#pragma once

#include "platform/core/clock.h"

namespace plat::detail {
TDateTimeParts SystemNow();
void SystemPause(int milliseconds);
} // namespace plat::detail
