// The paths of a merge run as 8-bit text, converted once per run.
#include "merge/MergePaths.h"

#include "handoff/HandOver.h"
#include "platform/core/codepage.h"

namespace merge {

AnsiPaths ToAnsiPaths(const MergeSettings& settings)
{
    return AnsiPaths{ToAnsi(settings.CSV_Datei), ToAnsi(settings.Ausgabepfad),
                     ToAnsi(settings.Sicherungspfad), ToAnsi(settings.Export_Datei)};
}

MergePaths MakeMergePaths(const AnsiPaths& paths)
{
    const AnsiString& folder = paths.Ausgabepfad;
    return MergePaths{paths.CSV_Datei, handoff::MergeOutputPath(folder), handoff::RewindPath(folder),
                      handoff::UnknownKeysPath(folder)};
}

} // namespace merge
