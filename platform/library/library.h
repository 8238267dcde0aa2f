// Loading a shared library and resolving its exports by ordinal.
//
// The vendor library is reached by ordinal only. On Windows an ordinal is an export
// number; on Linux the stand-in library exports each operation under a symbol name
// derived from its ordinal, a convention of the Linux loader alone.
#pragma once

#include <cstdint>
#include <string>

// The calling convention of the vendor library's operations: stdcall (WINAPI), the
// convention of Windows libraries, which only the i686 build tells apart from the
// default one.
#if defined(_WIN32) && defined(__i386__)
#define MORVEK_VENDOR_CALL __attribute__((stdcall))
#else
#define MORVEK_VENDOR_CALL
#endif

namespace plat {

// An operation of the vendor library: 32-bit arguments, a 32-bit result.
template <typename... Args> using VendorOperation = std::int32_t(MORVEK_VENDOR_CALL*)(Args...);

class TLibrary {
public:
    TLibrary() = default;
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // Loads the library at path (UTF-8). On Windows the libraries it imports are
    // looked for in its own folder first. On failure ErrorText() tells why.
    bool Load(const std::string& path);
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of the export with the given ordinal, or nullptr (ErrorText() tells why).
    void* ProcByOrdinal(int ordinal);
    // The loader's message for the last failure.
    const std::string& ErrorText() const { return error_; }
    // Unloads the library; resolved addresses become invalid.
    void Unload();

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace plat
