// Loading the vendor library Gelmar.dll and resolving its eight operations.
#pragma once

#include "device/Gelmar.h"
#include "platform/core/types.h"

#include <memory>
#include <string>

// Looks for Gelmar.dll in the program's folder, then in the working folder, loads it
// and resolves the eight operations by ordinal. On failure gives nullptr and error
// holds the loader's message.
std::unique_ptr<IGelmar> LoadGelmarLibrary(const std::string& programDirUtf8, std::string& error);

// The Gelmar.dll that LoadGelmarLibrary loads: the one in the program's folder, or
// "./Gelmar.dll" when only the working folder holds one.
std::string GelmarLibraryPath(const std::string& programDirUtf8);

// What the user is told when LoadGelmarLibrary failed with the loader's message
// loaderError: which of the vendor's two libraries is missing, or that Gelmar.dll is
// there and cannot be loaded (with the loader's message), and the folder where both
// belong. A message that ends the program ("Programm wird beendet!").
String VendorLibraryProblem(const std::string& programDirUtf8, const std::string& loaderError);
