// The guard around vendor calls on Linux: the stand-in library is the program's own,
// so its calls run unguarded and a fault ends the process (the sanitizer build
// reports it).
#include "platform/guard.h"

#include "platform/codepage.h"

#include <cstdio>

namespace plat::detail {

bool RunGuarded(void (*call)(void*), void* context, std::uint32_t&)
{
    call(context);
    return true;
}

void RaiseExternal(std::uint32_t code)
{
    char text[64];
    std::snprintf(text, sizeof text, "Externe Ausnahme %08X", code);
    throw EExternalException(FromUtf8(text), code);
}

} // namespace plat::detail
