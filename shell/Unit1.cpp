// The main window: its definition (construction step 1) and its construction.
#include "shell/Unit1.h"

#include "platform/core/dialogs.h"
#include "platform/core/files.h"
#include "registry/Formposreg.h"
#include "shell/TrayImages.h"

// Cleared by the destructor only while it still points at the window being destroyed.
TForm15* Form15 = nullptr;
bool Erster_Tick = true;

namespace {

struct Place {
    int left, top, width, height;
};

// Each overload ends in this common step for the name, the bounds and the tab order; labels keep
// the default -1.
void Put(TControl& control, const char16_t* name, Place p, int tabOrder = -1)
{
    control.Name = name;
    control.SetBounds(p.left, p.top, p.width, p.height);
    control.SetTabOrder(tabOrder);
}

void Put(TLabel& label, const char16_t* name, Place p, const char16_t* caption)
{
    Put(label, name, p);
    label.SetCaption(caption);
}

void Put(TCheckBox& box, const char16_t* name, Place p, int tabOrder, const char16_t* caption)
{
    Put(box, name, p, tabOrder);
    box.SetCaption(caption);
}

void Put(TButton& button, const char16_t* name, Place p, int tabOrder, const char16_t* caption)
{
    Put(button, name, p, tabOrder);
    button.SetCaption(caption);
}

} // namespace

void TForm15::DefineWindow()
{
    TComponent::Name = u"Form15";
    SetCaption(u"Morvek Dateien");
    SetClientSize(485, 450);

    // Places: left, top, width, height; inside a panel relative to the panel.
    Put(Label1, u"Label1", {8, 12, 109, 13}, u"Datei mit Pfad in Morvek:");
    // Tab orders count within each parent: the children of Panel1 and Panel2 start again at 0,
    // while Panel2 itself has 11 among the form's controls.
    Put(Source_Datei, u"Source_Datei", {8, 26, 353, 21}, 2);
    Put(Label2, u"Label2", {8, 53, 72, 13}, u"Ausgabe-Pfad:");
    Put(Ausgabepfad, u"Ausgabepfad", {8, 66, 353, 21}, 3);
    Put(Label3, u"Label3", {8, 93, 78, 13}, u"Sicherungspfad:");
    Put(Sicherungspfad, u"Sicherungspfad", {8, 109, 353, 21}, 5);
    Put(Panel2, u"Panel2", {8, 136, 362, 110}, 11);
    Put(Lockup, u"Lockup", {9, 2, 137, 17}, 0, u"Lockup-Datei übertragen");
    Put(Label8, u"Label8", {9, 27, 116, 13}, u"Dateipfad Lockup-Datei:");
    Put(Lockup_Datei, u"Lockup_Datei", {8, 43, 345, 21}, 2);
    Put(Label7, u"Label7", {8, 69, 124, 13}, u"Gerätepfad Lockup-Datei:");
    Put(Lockup_Geraet, u"Lockup_Geraet", {9, 85, 345, 21}, 1);
    Put(Label4, u"Label4", {8, 252, 52, 13}, u"CSV-Datei:");
    Put(CSV_Datei, u"CSV_Datei", {8, 267, 353, 21}, 6);
    Put(Label5, u"Label5", {8, 292, 65, 13}, u"Export-Datei:");
    Put(Export_Datei, u"Export_Datei", {8, 307, 353, 21}, 7);
    Put(Panel1, u"Panel1", {8, 334, 201, 86}, 9);
    Put(Trennzeichen, u"Trennzeichen", {16, 7, 33, 21}, 0);
    Trennzeichen.SetText(u";");
    Put(Label6, u"Label6", {55, 11, 64, 13}, u"Trennzeichen");
    Put(Anfuehrzeichen, u"Anfuehrzeichen", {16, 34, 137, 17}, 1, u"Mit Anführungszeichen");
    Put(Nur_Geraet, u"Nur_Geraet", {16, 57, 137, 17}, 2, u"Nur Gerät auslesen");
    Nur_Geraet.SetChecked(true); // before its event is bound: the design state fires nothing
    Nur_Geraet.SetEnabled(false);
    Put(Modus, u"Modus", {224, 331, 146, 89}, 10);
    Modus.SetItems({u"Überschreiben", u"Addieren", u"Subtrahieren"});
    // Index 0 is "Überschreiben"; LoadSettings later sets the stored Modus index over it.
    Modus.SetItemIndex(0);
    Put(Button3, u"Button3", {384, 24, 75, 25}, 4, u"OK");
    Put(Button4, u"Button4", {384, 55, 75, 25}, 8, u"Beenden");
    Put(Button1, u"Button1", {384, 86, 75, 25}, 0, u"Button1");
    // Hidden, but not idle: each timer cycle calls Button2Click (the transfer) and then
    // Button1Click (the merge) directly.
    Button1.SetVisible(false);
    Put(Button2, u"Button2", {384, 117, 75, 27}, 1, u"Button2");
    Button2.SetVisible(false);

    Lockup.OnClick = [this](TObject* s) { LockupClick(s); };
    Nur_Geraet.OnClick = [this](TObject* s) { Nur_GeraetClick(s); };
    Button3.OnClick = [this](TObject* s) { Button3Click(s); };
    // The "Beenden" button and the tray menu's "Beenden" item share one handler.
    Button4.OnClick = [this](TObject* s) { Beenden1Click(s); };
    Button1.OnClick = [this](TObject* s) { Button1Click(s); };
    Button2.OnClick = [this](TObject* s) { Button2Click(s); };
    // Only saves the window placement; the close itself is never refused.
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };

    Timer1.Name = u"Timer1";
    // Stays off until construction step 10 starts it at 1000 ms; EndFirstSecond puts it back to
    // 10000 ms.
    Timer1.SetEnabled(false);
    Timer1.SetInterval(10000);
    Timer1.OnTimer = [this](TObject* s) { Timer1Timer(s); };

    ImageList1.Name = u"ImageList1";
    // Index 0 is the yellow frame and index 1 the orange one; the animated tray icon takes its
    // frames from this list.
    ImageList1.Add(DrawBandImage(kBandYellow));
    ImageList1.Add(DrawBandImage(kBandOrange));

    Einstellungen1.Name = u"Einstellungen1";
    Einstellungen1.SetCaption(u"Einstellungen");
    Einstellungen1.OnClick = [this](TObject* s) { Einstellungen1Click(s); };
    Beenden1.Name = u"Beenden1";
    Beenden1.SetCaption(u"Beenden");
    Beenden1.OnClick = [this](TObject* s) { Beenden1Click(s); };
    PopupMenu1.Name = u"PopupMenu1";
    PopupMenu1.Add(&Einstellungen1);
    PopupMenu1.Add(&Beenden1);

    // The tray icon joins the notification area now.
    TrayIcon1.Name = u"TrayIcon1";
    TrayIcon1.SetIcons(&ImageList1);
    TrayIcon1.SetPopupMenu(&PopupMenu1);
    TrayIcon1.SetAnimate(true);
    TrayIcon1.SetVisible(true);
}

bool TForm15::LibrariesPresent()
{
    // The bare names: the files are looked for in the working folder.
    if (!plat::FileExists("Communication.dll")) {
        ShowMessage(u"Communication.dll fehlt!");
        return false;
    }
    // The files are checked in turn, so when both are missing, only Communication.dll is named.
    if (!plat::FileExists("Gelmar.dll")) {
        ShowMessage(u"Gelmar.dll fehlt!");
        return false;
    }
    return true;
}

TForm15::TForm15(IGelmar* library) : library_(library)
{
    // Set again here, not only at its definition, so the flag is true whenever a window is
    // constructed.
    Erster_Tick = true;
    // 1. The controls and components with their design settings and events.
    DefineWindow();
    // 2. The window's three texts.
    Startwerte_Pfad.clear();
    InstallDir.clear();
    Verzeichnis.clear();
    // 3., 4. Both library files in the working folder, or the program ends.
    if (!LibrariesPresent()) {
        // With no application object, nothing is asked to end. The early return leaves
        // constructed_ false, so the timer and the tray menu's commands stay inert.
        if (Application) Application->Terminate();
        return;
    }
    // 5., 6.
    FormPosReg = GetFormPosReg();
    // Must come before LoadSettings, which uses this path as the key of every value.
    Startwerte_Pfad = kStartwertePfad;
    // 7. Size and window state now, the position once more in step 11.
    FormPosReg->LoadFormPos(kFormsPfad, *this);
    // 8.
    LoadSettings();
    // 9. The controls start enabled: only the disabling half of each rule.
    if (Nur_Geraet.Checked()) {
        for (TControl* c : DeviceOnlyControls())
            c->SetEnabled(false);
    }
    if (!Lockup.Checked()) {
        for (TControl* c : LockupControls())
            c->SetEnabled(false);
    }
    // 10. The first tick comes about a second after the window has been shown.
    Timer1.SetInterval(1000);
    Timer1.SetEnabled(true);
    // 11.
    FormPosReg->LoadFormPos(kFormsPfad, *this);
    // Last step, so that only a construction that got through every step enables the handlers
    // guarded by constructed_.
    constructed_ = true;
}

TForm15::~TForm15()
{
    if (Form15 == this) Form15 = nullptr;
}

// Builds a new list on each call; the pointers are members of this window and are valid for as
// long as it lives.
std::vector<TControl*> TForm15::DeviceOnlyControls()
{
    return {&Anfuehrzeichen, &Modus,  &Trennzeichen, &Label6,
            &Label5,         &Label4, &CSV_Datei,    &Export_Datei};
}

std::vector<TControl*> TForm15::LockupControls()
{
    return {&Lockup_Datei, &Lockup_Geraet, &Label8, &Label7};
}
