// The cycle and the commands of the main window: the timer tick, the tray menu, the
// buttons, the close query and the two enabling rules.
#include "shell/Unit1.h"

#include "merge/MergeRun.h"
#include "shell/MessageBoxHost.h"
#include "platform/core/dialogs.h"
#include "registry/Formposreg.h"

namespace {

// Marks a cycle as running for as long as it runs, also when it is left by an
// exception.
class TCycleMark {
public:
    explicit TCycleMark(bool& running) : running_(running) { running_ = true; }
    ~TCycleMark() { running_ = false; }
    TCycleMark(const TCycleMark&) = delete;
    TCycleMark& operator=(const TCycleMark&) = delete;

private:
    bool& running_;
};

} // namespace

void TForm15::EndFirstSecond()
{
    Erster_Tick = false;
    Hide();
    Timer1.SetInterval(10000);
}

void TForm15::Timer1Timer(TObject*)
{
    // A tick while a cycle waits in a message box starts no second cycle; a window
    // whose construction ended early runs none.
    if (cycleRunning_ || !constructed_) return;
    TCycleMark mark(cycleRunning_);
    Timer1.SetEnabled(false);
    if (Erster_Tick) EndFirstSecond();
    Button2Click(this);
    Button1Click(this);
    // Not reached when the cycle raised: the timer stays stopped.
    Timer1.SetEnabled(true);
}

void TForm15::Einstellungen1Click(TObject*)
{
    // Chosen while the library check's message box is open: the window is half
    // built (no settings loaded, no store to save to) and the program is to end.
    if (!constructed_) return;
    // The settings window is open already (the tray menu works while it is shown).
    if (Modal()) {
        Show();
        return;
    }
    Timer1.SetEnabled(false);
    // During the first second the window is still shown normally: end the first
    // second as the first tick would, then show the window modally.
    if (Erster_Tick) EndFirstSecond();
    ShowModal();
    Timer1.SetEnabled(true);
}

void TForm15::Button3Click(TObject*)
{
    SaveSettings();
    ReportUnwritableStore(StoreCheck::AfterSave);
    ReportUnusableSettings();
    Close();
}

void TForm15::Beenden1Click(TObject*)
{
    // Before the construction's end there is nothing to close: a failed library
    // check ends the program once its box has been acknowledged.
    if (!constructed_) return;
    Close();
}

void TForm15::FormCloseQuery(TObject*, bool&)
{
    // The close permission stays as it is: every close goes on.
    if (FormPosReg) FormPosReg->SaveFormPos(kFormsPfad, *this);
}

void TForm15::Nur_GeraetClick(TObject*)
{
    const bool enable = !Nur_Geraet.Checked();
    for (TControl* c : DeviceOnlyControls())
        c->SetEnabled(enable);
}

void TForm15::LockupClick(TObject*)
{
    const bool enable = Lockup.Checked();
    for (TControl* c : LockupControls())
        c->SetEnabled(enable);
}

TransferSettings TForm15::TransferSettingsOfControls() const
{
    TransferSettings settings;
    settings.Source_Datei = Source_Datei.Text();
    settings.Sicherungspfad = Sicherungspfad.Text();
    settings.Ausgabepfad = Ausgabepfad.Text();
    settings.Lockup = Lockup.Checked();
    settings.Lockup_Datei = Lockup_Datei.Text();
    settings.Lockup_Geraet = Lockup_Geraet.Text();
    settings.Nur_Geraet = Nur_Geraet.Checked();
    settings.CSV_Datei = CSV_Datei.Text();
    settings.Export_Datei = Export_Datei.Text();
    return settings;
}

void TForm15::Button2Click(TObject*)
{
    TMessageBoxHost host;
    if (library_) RunTransfer(TransferSettingsOfControls(), *library_, Transfer, transferMemory, host);
}

MergeSettings TForm15::MergeSettingsOfControls() const
{
    MergeSettings settings;
    settings.Nur_Geraet = Nur_Geraet.Checked();
    settings.Trennzeichen = Trennzeichen.Text();
    settings.Anfuehrzeichen = Anfuehrzeichen.Checked();
    settings.Modus = Modus.ItemIndex();
    settings.CSV_Datei = CSV_Datei.Text();
    settings.Ausgabepfad = Ausgabepfad.Text();
    settings.Sicherungspfad = Sicherungspfad.Text();
    settings.Export_Datei = Export_Datei.Text();
    return settings;
}

void TForm15::Button1Click(TObject*)
{
    TMergeHost host(*this);
    RunMerge(MergeSettingsOfControls(), Schluessel_Liste, Mengen_Liste, mergeMemory, host);
}
