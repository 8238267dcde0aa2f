// What "OK" says after saving when the saved settings keep the merge from running:
// the cycles skip such a run without a word, so the window says it once, while the
// user is still there to mend it.
#include "shell/Unit1.h"

#include "merge/MergeRun.h"
#include "platform/core/dialogs.h"

void TForm15::ReportUnusableMergeSettings()
{
    const String problem = MergeSettingsProblem(MergeSettingsOfControls());
    if (!problem.empty()) ShowMessage(problem);
}
