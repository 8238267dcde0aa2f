// The parts of the Gelmar.dll stand-in that differ per system.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
// Exported by ordinal through gelmar.def; the convention of Windows libraries
// (stdcall, which only the i686 build distinguishes).
#define GELMAR_EXPORT extern "C"
#define GELMAR_API __stdcall
#else
#define GELMAR_EXPORT extern "C" __attribute__((visibility("default")))
#define GELMAR_API
#endif

namespace gelmar {

// 8-bit text in the ANSI code page to UTF-8.
std::string AnsiToUtf8(const char* text);
// The folder that holds the device folders: $GELMAR_GERAETE, else "Geraete" beside
// this library.
std::filesystem::path DevicesRoot();
// Creates a file anew and writes content into it: what stands under the name (a file
// or a link, never a folder) is removed first, and the new file is created exclusively,
// never through a link, so a name planted on the PC is never written through.
bool WriteNewFile(const std::filesystem::path& to, const std::string& content);
// Ends the calling process at once, as a crash would.
[[noreturn]] void KillProcess();

} // namespace gelmar
