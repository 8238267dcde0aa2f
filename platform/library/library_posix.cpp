// The library loader over dlopen.
#include "platform/library/library.h"

#include <dlfcn.h>

namespace plat {

namespace {

// ELF has no export numbers: the stand-in library exports ordinal n under this name.
std::string OrdinalSymbolName(int ordinal)
{
    // Ordinal 7 is looked up as the symbol "Gelmar_Ordinal_7".
    return "Gelmar_Ordinal_" + std::to_string(ordinal);
}

} // namespace

TLibrary::~TLibrary()
{
    Unload();
}

bool TLibrary::Load(const std::string& path)
{
    // Loading again first closes the old handle, so addresses resolved from it become invalid.
    Unload();
    // Clears any earlier dlerror text, so the message read on failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* message = dlerror();
        error_ = message != nullptr ? message : path + ": cannot be loaded";
        return false;
    }
    error_.clear();
    return true;
}

void* TLibrary::ProcByOrdinal(int ordinal)
{
    if (handle_ == nullptr) {
        error_ = "no library loaded";
        return nullptr;
    }
    const std::string name = OrdinalSymbolName(ordinal);
    // dlsym can return null for a symbol that exists, so success is judged by dlerror as well as
    // by the address.
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    const char* message = dlerror();
    if (message != nullptr || address == nullptr) {
        error_ = message != nullptr ? message : name + ": export not found";
        return nullptr;
    }
    return address;
}

void TLibrary::Unload()
{
    // Does nothing when no library is loaded, so the destructor after a failed Load has nothing to
    // close.
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

} // namespace plat
