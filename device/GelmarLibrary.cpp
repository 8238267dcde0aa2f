#include "device/GelmarLibrary.h"

std::unique_ptr<IGelmar> LoadGelmarLibrary(const std::string& programDirUtf8, std::string& error)
{
    (void)programDirUtf8;
    error = "Gelmar.dll: not loaded";
    return nullptr;
}
