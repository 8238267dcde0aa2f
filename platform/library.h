// Loading a shared library and resolving its exports by ordinal.
//
// The vendor library is reached by ordinal only. On Windows an ordinal is an export
// number; on Linux the stand-in library exports each operation under a symbol name
// derived from its ordinal, a convention of the Linux loader alone.
#pragma once

#include <string>

namespace plat {

class TLibrary {
public:
    TLibrary() = default;
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // Loads the library at path (UTF-8 on Linux). On failure ErrorText() tells why.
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
