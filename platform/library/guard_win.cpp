// The guard around vendor calls on Windows. mingw has no __try, so a vectored
// exception handler, installed once for the process, turns a hardware fault on a
// thread that is inside a guarded call into a jump back to the guard's frame
// (__builtin_setjmp/__builtin_longjmp: no unwinding through the library's frames,
// whose state is abandoned with the call). The exception becomes an
// EExternalException in the caller.
#include "platform/library/guard.h"

#include "platform/core/win/win32.h"

#include <mutex>

namespace plat::detail {

namespace {

struct Guard {
    void* jump[5]; // __builtin_setjmp's buffer
    Guard* outer;
    volatile DWORD code;
#if defined(__i386__)
    void* sehChain; // the thread's SEH registration list at the guard's start
#endif
};

thread_local Guard* current = nullptr;

#if defined(__i386__)
// The head of the thread's SEH registration list (fs:[0]). Read with an instruction
// of its own: the header's NtCurrentTeb() trips GCC's array-bounds warning.
void* SehChain()
{
    void* chain;
    asm volatile("movl %%fs:0, %0" : "=r"(chain));
    return chain;
}

void SetSehChain(void* chain)
{
    asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
}
#endif

bool IsHardwareFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
        return true;
    default:
        // Not a stack overflow (the stack's guard page would be gone), nor the
        // exceptions that carry C++ throws, debugger output or thread names.
        return false;
    }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    Guard* guard = current;
    if (guard == nullptr || !IsHardwareFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    guard->code = info->ExceptionRecord->ExceptionCode;
#if defined(__i386__)
    // Registrations of the abandoned frames must not stay in the thread's list.
    SetSehChain(guard->sehChain);
#endif
    __builtin_longjmp(guard->jump, 1);
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { ::AddVectoredExceptionHandler(1, OnException); });
}

// Not inlined: the jump buffer's frame must be this function's own.
__attribute__((noinline)) bool Run(Guard& guard, void (*call)(void*), void* context)
{
    if (__builtin_setjmp(guard.jump) != 0) return false;
    call(context);
    return true;
}

} // namespace

bool RunGuarded(void (*call)(void*), void* context, std::uint32_t& code)
{
    InstallHandler();
    Guard guard{};
    guard.outer = current;
#if defined(__i386__)
    guard.sehChain = SehChain();
#endif
    current = &guard;
    bool completed = false;
    try {
        completed = Run(guard, call, context);
    } catch (...) {
        current = guard.outer;
        throw;
    }
    current = guard.outer;
    code = guard.code;
    return completed;
}

} // namespace plat::detail
