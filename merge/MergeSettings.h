// What the merge run is handed: the setting values, and the window that runs it.
#pragma once

#include "platform/core/types.h"

// The setting values that the merge run reads, as the controls held them when the
// run started.
struct MergeSettings {
    bool Nur_Geraet = false;
    String Trennzeichen;
    bool Anfuehrzeichen = false;
    int Modus = 0; // item index: 0 overwrite, 1 add, 2 subtract, -1 none (subtracts)
    String CSV_Datei;
    String Ausgabepfad;
    String Sicherungspfad;
    String Export_Datei;
};

namespace merge {

// What the merge of a record file takes of the settings besides its paths (which
// reach it once, as 8-bit text: MergePaths): how quantities go into the master list.
struct MergeMode {
    int Modus = 0;
    bool Anfuehrzeichen = false;
};
inline MergeMode ModeOf(const MergeSettings& settings)
{
    return MergeMode{settings.Modus, settings.Anfuehrzeichen};
}

// The path settings as the file services take them: 8-bit text in the ANSI code
// page, converted once per run (ToAnsiPaths, MergePaths.h) and shared by the check,
// the run and the merge.
struct AnsiPaths {
    AnsiString CSV_Datei;
    AnsiString Ausgabepfad;
    AnsiString Sicherungspfad;
    AnsiString Export_Datei;
};

} // namespace merge

// What the run needs of the window that runs it.
class IMergeHost {
public:
    virtual ~IMergeHost() = default;
    // Shows a message box and returns once it has been acknowledged.
    virtual void Message(const String& text) = 0;
    // Closes the main window after a fatal error ("Programm wird beendet!").
    virtual void CloseMainWindow() = 0;
};
