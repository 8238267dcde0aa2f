// Communication.dll stand-in: the connection table that Gelmar.dll keeps its open
// devices in. Gelmar.dll cannot be loaded without it.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(MORVEK_COMM_BUILD)
#define MORVEK_COMM_EXPORT extern "C" __declspec(dllexport)
#elif defined(_WIN32)
#define MORVEK_COMM_EXPORT extern "C" __declspec(dllimport)
#else
#define MORVEK_COMM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Registers a connection to the device folder (UTF-8 path on every system); gives a non-zero
// handle, or 0 when the table is full.
MORVEK_COMM_EXPORT std::int32_t Communication_Connect(const char* deviceFolderUtf8);
// The device folder of an open handle, or nullptr when the handle is not open.
// The text stays valid until the handle is released.
MORVEK_COMM_EXPORT const char* Communication_Folder(std::int32_t handle);
// Releases a handle; 0 when it was not open.
MORVEK_COMM_EXPORT std::int32_t Communication_Release(std::int32_t handle);
