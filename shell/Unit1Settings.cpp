// Loading the settings into the controls at start, and saving them ("OK").
#include "shell/Unit1.h"

#include "platform/core/dialogs.h"
#include "platform/regstore/registry.h"
#include "registry/Formposreg.h"

#include <cstdint>

void TForm15::LoadSettings()
{
    // Each value through a variable of its own that starts from the design state of
    // its control; a value that cannot be read leaves that state (and writes it back).
    const String& key = Startwerte_Pfad;
    FormPosReg->LoadString(key, u"InstallDir", InstallDir);
    FormPosReg->LoadString(key, u"Verzeichnis", Verzeichnis);

    auto loadText = [&](const char16_t* name, TEdit& edit) {
        String value;
        FormPosReg->LoadString(key, name, value);
        edit.SetText(value);
    };
    auto loadSwitch = [&](const char16_t* name, TCheckBox& box, bool designState) {
        bool value = designState;
        FormPosReg->LoadBool(key, name, value);
        box.SetChecked(value);
    };

    loadText(u"Morvek_Datei", Source_Datei);
    loadText(u"CSV_Datei", CSV_Datei);
    loadText(u"Pfad", Ausgabepfad);
    loadText(u"Sicherungspfad", Sicherungspfad);
    loadText(u"Export_Datei", Export_Datei);
    loadText(u"Trennzeichen", Trennzeichen);
    loadSwitch(u"Anfuehrzeichen", Anfuehrzeichen, false);
    loadSwitch(u"Nur_Geraet", Nur_Geraet, true);
    loadSwitch(u"Lockup", Lockup, false);
    std::int32_t modus = 0;
    FormPosReg->LoadInteger(key, u"Modus", modus);
    Modus.SetItemIndex(modus);
    loadText(u"LockupDatei", Lockup_Datei);
    loadText(u"Lockup_Geraet", Lockup_Geraet);
}

void TForm15::SaveSettings()
{
    const String& key = Startwerte_Pfad;
    FormPosReg->SaveString(key, u"Export_Datei", Export_Datei.Text());
    FormPosReg->SaveString(key, u"Morvek_Datei", Source_Datei.Text());
    FormPosReg->SaveString(key, u"Pfad", Ausgabepfad.Text());
    FormPosReg->SaveString(key, u"Sicherungspfad", Sicherungspfad.Text());
    FormPosReg->SaveString(key, u"CSV_Datei", CSV_Datei.Text());
    FormPosReg->SaveString(key, u"LockupDatei", Lockup_Datei.Text());
    FormPosReg->SaveString(key, u"Lockup_Geraet", Lockup_Geraet.Text());
    FormPosReg->SaveString(key, u"Trennzeichen", Trennzeichen.Text());
    FormPosReg->SaveBool(key, u"Anfuehrzeichen", Anfuehrzeichen.Checked());
    FormPosReg->SaveBool(key, u"Nur_Geraet", Nur_Geraet.Checked());
    FormPosReg->SaveBool(key, u"Lockup", Lockup.Checked());
    FormPosReg->SaveInteger(key, u"Modus", Modus.ItemIndex());
}

void TForm15::ReportUnwritableStore(StoreCheck when)
{
    // The store says why on standard error too, which a desktop user never sees; and
    // "OK" would otherwise save nothing without a word.
    const String problem = plat::registry::StoreProblem();
    if (problem.empty()) return;
    if (when == StoreCheck::AtStart)
        ShowMessage(problem + u"\nÄnderungen der Einstellungen werden so nicht gespeichert.");
    else
        ShowMessage(u"Die Einstellungen wurden nicht gespeichert.\n" + problem);
}
