// The guard around calls into the vendor library: a hardware fault inside the call
// (an access violation, an illegal instruction, a division by zero) ends that call
// and becomes an EExternalException in the caller, as the desktop platform turns
// such faults into exceptions. The process goes on.
//
// Windows: a vectored exception handler and a jump buffer scoped to the call (mingw
// has no __try). Linux: the call runs unguarded; a fault ends the process.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <utility>

class EExternalException : public Exception {
public:
    EExternalException(String message, std::uint32_t code)
        : Exception(std::move(message)), code_(code)
    {
    }
    // The system's exception code (0xC0000005 for an access violation).
    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_;
};

namespace plat {

namespace detail {
// Runs call(context). False when a hardware fault ended it; code then holds the
// system's exception code.
bool RunGuarded(void (*call)(void*), void* context, std::uint32_t& code);
[[noreturn]] void RaiseExternal(std::uint32_t code);
} // namespace detail

// Calls fn() under the guard and gives its result; raises EExternalException when
// a hardware fault ended the call. Objects with destructors made inside fn are not
// destroyed when it is broken off: fn should only call into the library.
template <typename Fn> auto GuardedCall(Fn&& fn) -> decltype(fn())
{
    using Result = decltype(fn());
    struct Context {
        Fn* fn;
        Result result;
    } context{&fn, Result{}};
    std::uint32_t code = 0;
    const bool completed = detail::RunGuarded(
        [](void* raw) {
            auto* c = static_cast<Context*>(raw);
            c->result = (*c->fn)();
        },
        &context, code);
    if (!completed) detail::RaiseExternal(code);
    return context.result;
}

} // namespace plat
