// The merge run: takes one record file from the output folder, merges its
// quantities into the master list, and passes the files on.
#pragma once

#include "platform/classes.h"
#include "platform/types.h"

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

// What the run needs of the window that runs it.
class IMergeHost {
public:
    virtual ~IMergeHost() = default;
    // Shows a message box and returns once it has been acknowledged.
    virtual void Message(const String& text) = 0;
    // Closes the main window after a fatal error ("Programm wird beendet!").
    virtual void CloseMainWindow() = 0;
};

// What a run came to. The window does not look at it; the command line makes its
// exit status of it.
enum class MergeRunResult {
    Ran,              // the run went its way (also when it found no record file)
    SettingsUnusable, // a setting it needs is unusable: nothing happened, nothing said
    SettingsCollide   // settings that make its files collide: nothing happened but the
                      // message (shown once while the same collision lasts)
};

// One merge run. The two record lists belong to the caller (the main window); the
// run fills them and leaves them empty. With SettingsUnusable, unusableBecause (when
// given) receives which setting and why, named by its caption.
MergeRunResult RunMerge(const MergeSettings& settings, TStringList& Schluessel_Liste,
                        TStringList& Mengen_Liste, IMergeHost& host,
                        String* unusableBecause = nullptr);
