// Loading the vendor library Gelmar.dll and resolving its eight operations.
#pragma once

#include "device/Gelmar.h"

#include <memory>
#include <string>

// Looks for Gelmar.dll in the program's folder, then in the working folder, loads it
// and resolves the eight operations by ordinal. On failure gives nullptr and error
// holds the loader's message.
std::unique_ptr<IGelmar> LoadGelmarLibrary(const std::string& programDirUtf8, std::string& error);
