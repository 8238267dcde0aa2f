// The eight operations of the vendor library, by ordinal.
#pragma once

#include <cstdint>

// Interface to the vendor library's operations. TGelmarLibrary fills each one by resolving the
// ordinal noted beside it, and runs every call under a guard that turns a fault inside the library
// into an exception.
class IGelmar {
public:
    virtual ~IGelmar() = default;
    virtual std::int32_t CountDevices() = 0;      // ordinal 2
    virtual std::int32_t DescriptionLength() = 0; // ordinal 3
    virtual std::int32_t Describe(std::int32_t index, char* buffer, std::int32_t* length) = 0; // 4
    virtual std::int32_t Open(std::int32_t kind, std::int32_t number) = 0; // 1 (+ six zeros)
    virtual std::int32_t Fetch(std::int32_t handle, const char* devicePath,
                               const char* pcPath) = 0;                           // 202 (+ 0)
    virtual std::int32_t Remove(std::int32_t handle, const char* devicePath) = 0; // 204
    // The PC path comes first here and the device path second, the reverse of Fetch.
    virtual std::int32_t Send(std::int32_t handle, const char* pcPath,
                              const char* devicePath) = 0; // 201 (+ 0, 0)
    virtual std::int32_t Close(std::int32_t handle) = 0;   // 101
};
