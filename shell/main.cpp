// The process entry of the tray program morvek-csv.
#include "device/GelmarLibrary.h"
#include "platform/core/codepage.h"
#include "platform/core/console.h"
#include "platform/core/dialogs.h"
#include "platform/core/paths.h"
#include "platform/instance/instance.h"
#include "platform/locale/locale.h"
#include "platform/ui/forms.h"
#include "shell/TrayImages.h"
#include "shell/Unit1.h"

#include <cstdio>
#include <memory>
#include <string>

int main()
{
    // The vendor library outlives the application and with it the window.
    std::unique_ptr<IGelmar> library;
    TApplication application;
    try {
        Application->Initialize();
        Application->SetIcon(DrawBandImage(kBandYellow));
        LoadRegionalSettings();

        // One instance per user: a second start shows the running one's settings
        // window, as "Einstellungen" does, so two cycles never share the folders.
        plat::TSingleInstance instance;
        const auto start = instance.Acquire([] {
            Application->HandleEvent([] {
                if (Form15) Form15->Einstellungen1Click(nullptr);
            });
        });
        if (start == plat::TSingleInstance::Start::Refused) {
            std::fprintf(stderr, "morvek-csv: %s; das Programm wird nicht gestartet.\n",
                         instance.Problem().c_str());
            return 1;
        }
        if (start == plat::TSingleInstance::Start::AnotherRuns) {
            std::fprintf(stderr, "morvek-csv: Das Programm läuft bereits; "
                                 "sein Einstellungsfenster wird angezeigt.\n");
            return 0;
        }

        std::string error;
        const std::string programDir = plat::ExtractFilePath(Application->ExeName());
        library = LoadGelmarLibrary(programDir, error);
        if (!library) {
            // A start from the desktop, the Start menu or at logon has no terminal:
            // the box says it, standard error too.
            const String problem = VendorLibraryProblem(programDir, error);
            plat::WriteText(stderr, "morvek-csv: " + ToUtf8(problem) + "\n");
            ShowMessage(problem);
            return 1;
        }

        Application->CreateForm(Form15, library.get());
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(String()));
    }
    return 0;
}
