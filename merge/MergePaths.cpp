#include "merge/MasterMerge.h"

#include "platform/core/codepage.h"

namespace merge {

MergePaths MakeMergePaths(const MergeSettings& settings, const AnsiString& mergeOutputPath)
{
    const AnsiString folder = ToAnsi(settings.Ausgabepfad);
    return MergePaths{ToAnsi(settings.CSV_Datei), mergeOutputPath, folder + "__temp.txt",
                      folder + "Nicht_angelegt.CSV"};
}

} // namespace merge
