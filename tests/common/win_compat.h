// Forced into every test program of the Windows build: the few POSIX calls that the
// tests' set-up uses (scratch folders, environment variables), over the C runtime.
#pragma once

#ifdef _WIN32
#include <process.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Replaces the trailing "XXXXXX" in place with six characters of its own and
// creates that folder.
inline char* mkdtemp(char* templ)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t size = std::strlen(templ);
    if (size < 6) return nullptr;
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned long value = static_cast<unsigned long>(_getpid()) * 7919u + counter++;
        for (std::size_t i = size - 6; i < size; ++i, value /= 36)
            templ[i] = digits[value % 36];
        std::error_code ec;
        if (std::filesystem::create_directory(templ, ec)) return templ;
    }
    return nullptr;
}

inline int setenv(const char* name, const char* value, int)
{
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}
#endif
