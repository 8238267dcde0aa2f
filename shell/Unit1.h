// The main window Form15: the settings window, the owner of the cycle timer, the
// tray icon and its menu, and of the working members of the device transfer and the
// merge run.
#pragma once

#include "device/Gelmar.h"
#include "device/Transfer.h"
#include "merge/MergeRun.h"
#include "merge/MergeSettings.h"
#include "platform/core/classes.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <vector>

class TFormPosReg;

class TForm15 : public TForm {
public:
    // The vendor library is handed in by the process entry (tests hand in a fake);
    // it has to outlive the window. Construction ends early, with the window never to
    // be shown and the application asked to end, when a library file is missing.
    explicit TForm15(IGelmar* library);
    ~TForm15() override;

    // Controls, in the order of the window definition.
    TLabel Label1{this};
    TEdit Source_Datei{this};
    TLabel Label2{this};
    TEdit Ausgabepfad{this};
    TLabel Label3{this};
    TEdit Sicherungspfad{this};
    TPanel Panel2{this};
    TCheckBox Lockup{&Panel2};
    TLabel Label8{&Panel2};
    TEdit Lockup_Datei{&Panel2};
    TLabel Label7{&Panel2};
    TEdit Lockup_Geraet{&Panel2};
    TLabel Label4{this};
    TEdit CSV_Datei{this};
    TLabel Label5{this};
    TEdit Export_Datei{this};
    TPanel Panel1{this};
    TEdit Trennzeichen{&Panel1};
    TLabel Label6{&Panel1};
    TCheckBox Anfuehrzeichen{&Panel1};
    TCheckBox Nur_Geraet{&Panel1};
    TRadioGroup Modus{this};
    TButton Button3{this};
    TButton Button4{this};
    TButton Button1{this};
    TButton Button2{this};

    // Non-visual components.
    TTimer Timer1;
    TImageList ImageList1{32, 32};
    TMenuItem Einstellungen1;
    TMenuItem Beenden1;
    TPopupMenu PopupMenu1;
    TTrayIcon TrayIcon1;

    // Events.
    void Timer1Timer(TObject* Sender);
    void Einstellungen1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Beenden1Click(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Nur_GeraetClick(TObject* Sender);
    void LockupClick(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);

    // Members.
    TFormPosReg* FormPosReg = nullptr;
    String Startwerte_Pfad;
    String InstallDir;
    String Verzeichnis;
    TransferBuffers Transfer;
    TStringList Schluessel_Liste;
    TStringList Mengen_Liste;
    // What the cycles remember from one to the next (messages said once, leftovers
    // cleared): this window's, so that another window or a test in the same process
    // starts afresh.
    TransferMemory transferMemory;
    MergeMemory mergeMemory;

    // Whether a cycle is running now (waiting in a message box, for instance).
    bool CycleRunning() const { return cycleRunning_; }
    // Whether the construction went through to its end. Until then the tray menu's
    // commands and the timer do nothing: the tray icon is there from step 1 on, and a
    // message box of the library check runs a loop in which its menu works.
    bool Constructed() const { return constructed_; }

private:
    void DefineWindow();     // the window definition, construction step 1
    bool LibrariesPresent(); // construction steps 3 and 4
    void LoadSettings();     // construction step 8
    void SaveSettings();     // "OK"
    // One message box naming the settings store and why it cannot be written, if so.
    enum class StoreCheck { AtStart, AfterSave };
    void ReportUnwritableStore(StoreCheck when);
    // After "OK" has saved: says once, in one box, every setting that keeps the
    // device transfer or the merge from working.
    void ReportUnusableSettings();
    // The settings of the device transfer and of the merge run as the controls hold
    // them now.
    TransferSettings TransferSettingsOfControls() const;
    MergeSettings MergeSettingsOfControls() const;
    void EndFirstSecond();
    // The controls of the two enabling rules, in the order the rules treat them.
    std::vector<TControl*> DeviceOnlyControls();
    std::vector<TControl*> LockupControls();

    IGelmar* library_;
    bool cycleRunning_ = false;
    bool constructed_ = false;
};

extern TForm15* Form15;

// True until the first tick of the cycle timer (or "Einstellungen" during the first
// second) has ended the first second. The window is built once per process; its
// construction sets the flag.
extern bool Erster_Tick;

// The key paths of the settings and of the window placement.
inline constexpr const char16_t* kStartwertePfad = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
inline constexpr const char16_t* kFormsPfad = u"Software\\Varnholt\\Morvek_CSV\\Forms";
