// The hosts through which the device transfer and the merge run reach the window:
// their messages go to the platform's message box, and a fatal merge error closes
// the main window.
#pragma once

#include "device/Transfer.h"
#include "merge/MergeSettings.h"
#include "platform/core/dialogs.h"
#include "platform/ui/forms.h"

// The transfer's host: "Fehler bei der Übertragung" in the message box.
class TMessageBoxHost final : public ITransferHost {
public:
    void Message(const String& text) override { ShowMessage(text); }
};

// The merge run's host: messages in the message box, a fatal error closes the window.
class TMergeHost final : public IMergeHost {
public:
    explicit TMergeHost(TForm& form) : form_(form) {}
    void Message(const String& text) override { ShowMessage(text); }
    void CloseMainWindow() override { form_.Close(); }

private:
    TForm& form_;
};
