// The POSIX environment calls of the tests' set-up on Windows, over the C runtime,
// for the tests that both builds share.
#pragma once

#ifdef _WIN32
#include <stdlib.h>

inline int setenv(const char* name, const char* value, int)
{
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}
#endif
