// TApplication without its toolkit: the forms it adopts, the exception box around
// events, the order of the session's end.
#include "platform/ui/native.h"

#include "platform/dialogs.h"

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
    try {
        handler();
    } catch (const Exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception(String()));
    }
}

namespace plat::ui {

void RunEvent(const std::function<void()>& handler)
{
    if (Application) {
        Application->HandleEvent(handler);
        return;
    }
    try {
        handler();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    } catch (...) {
        ShowMessage(String());
    }
}

} // namespace plat::ui
