// What "OK" says after saving when the saved settings keep the device transfer or the
// merge from working: the cycles skip such work (saying it at most once), so the
// window names every such setting at once, while the user is still there to mend it.
#include "shell/Unit1.h"

#include "device/TransferCheck.h"
#include "merge/MergeRun.h"
#include "platform/core/dialogs.h"

void TForm15::ReportUnusableSettings()
{
    // The transfer's settings count in both modes: device-only mode reads the devices
    // too. A folder the transfer cannot use is named once, on its line.
    const transfer::TransferCheck check =
        transfer::ReportedTransferCheck(TransferSettingsOfControls(), transferMemory);
    const String transferLine = transfer::TransferSettingsMessage(check);
    const String mergeLine =
        MergeSettingsProblem(MergeSettingsOfControls(), mergeMemory, check.problems);
    String message = transferLine;
    if (!mergeLine.empty()) message += (message.empty() ? u"" : u"\n") + mergeLine;
    if (!message.empty()) ShowMessage(message);
}
