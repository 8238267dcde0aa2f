// The exception a guarded call raises when a hardware fault broke it off.
#include "platform/library/guard.h"

#include "platform/core/codepage.h"

#include <cstdio>

namespace plat::detail {

void RaiseExternal(std::uint32_t code)
{
    constexpr std::uint32_t kAccessViolation = 0xC0000005u;
    char text[96];
    std::snprintf(text, sizeof text,
                  code == kAccessViolation
                      ? "Zugriffsverletzung in der Gerätebibliothek (Ausnahme %08X)"
                      : "Externe Ausnahme %08X in der Gerätebibliothek",
                  static_cast<unsigned>(code));
    throw EExternalException(FromUtf8(text), code);
}

} // namespace plat::detail
