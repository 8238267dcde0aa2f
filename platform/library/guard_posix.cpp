// The guard around vendor calls on Linux: the stand-in library is the program's own,
// so its calls run unguarded and a fault ends the process (the sanitizer build
// reports it).
#include "platform/library/guard.h"

namespace plat::detail {

bool RunGuarded(void (*call)(void*), void* context, std::uint32_t&)
{
    call(context);
    return true;
}

} // namespace plat::detail
