// The paths of a merge run as 8-bit text, converted once per run.
#pragma once

#include "merge/MergeSettings.h"
#include "platform/core/types.h"

namespace merge {

AnsiPaths ToAnsiPaths(const MergeSettings& settings);

// The paths of one merge, each built from the output folder text as a prefix.
struct MergePaths {
    AnsiString master; // the CSV_Datei text
    AnsiString output; // the merge output "_temp.txt"
    AnsiString rewind; // the rewind copy "__temp.txt"
    AnsiString side;   // the side file "Nicht_angelegt.CSV"
};
MergePaths MakeMergePaths(const AnsiPaths& paths);

} // namespace merge
