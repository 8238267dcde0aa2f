// TApplication without its toolkit: the forms it adopts, the exception box around
// events, the order of the session's end, the title.
#include "platform/ui/native.h"

#include "platform/core/codepage.h"
#include "platform/core/dialogs.h"
#include "platform/core/paths.h"

TApplication* Application = nullptr;

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    TForm* raw = form.get();
    forms_.push_back(std::move(form));
    if (!mainForm_) mainForm_ = raw;
}

void TApplication::Run()
{
    if (terminated_) return;
    if (mainForm_) mainForm_->ShowAsMain();
    // Showing the main form may have ended the program already.
    if (terminated_) return;
    RunMessageLoop();
}

void TApplication::Terminate()
{
    terminated_ = true;
    ExitMessageLoop();
}

void TApplication::EndSession()
{
    if (sessionEnded_) return;
    sessionEnded_ = true;
    // The placement is saved first; then nothing waits any more: the loop ends, every
    // box is answered and every modal show ends.
    if (mainForm_) HandleEvent([this] { mainForm_->CloseQuery(); });
    Terminate();
    plat::ui::native::CloseOpenMessageBoxes();
    for (auto& form : forms_)
        form->EndModalLoop();
}

void TApplication::ShowException(const Exception& e)
{
    ShowMessage(e.Message());
}

void TApplication::HandleEvent(const std::function<void()>& handler)
{
    plat::ui::RunEvent(handler);
}

String TApplication::Title() const
{
    if (!title_.empty()) return title_;
    return plat::ui::TitleFromFileName(FromUtf8(plat::ExtractFileName(ExeName())));
}

namespace plat::ui {

void RunEvent(const std::function<void()>& handler)
{
    const auto show = [](const Exception& e) {
        if (Application)
            Application->ShowException(e);
        else
            ShowMessage(e.Message());
    };
    try {
        handler();
    } catch (const Exception& e) {
        show(e);
    } catch (...) {
        show(Exception(String()));
    }
}

TForm* ShownMainForm()
{
    TForm* form = Application ? Application->MainForm() : nullptr;
    return form && form->Showing() ? form : nullptr;
}

} // namespace plat::ui
