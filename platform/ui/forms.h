// The application object, the control base classes and the form.
//
// The classes carry the names of the desktop platform the program was designed for.
// Their headers hold no type of the toolkit beneath: each keeps its toolkit side
// behind an opaque implementation (Qt Widgets on Linux in platform/ui/qt/, Win32
// on Windows in platform/ui/win/).
//
// Events are plain functions; an exception that escapes a handler run by the user
// interface (a click, a menu item, a timer tick) is caught around that event and
// shown in the exception box, and the program goes on.
#pragma once

#include "platform/core/formplacement.h"
#include "platform/core/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TComponent : public TObject {
public:
    String Name;
};

// Raised by operations called in a state that does not allow them.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

namespace plat::ui::detail {
struct ControlImpl; // the toolkit widget of a control
struct FormImpl;
struct ApplicationImpl;
} // namespace plat::ui::detail

class TWinControl;

// A visible element inside a form or panel, placed in pixels relative to its parent.
class TControl : public TComponent {
public:
    ~TControl() override;

    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    bool Enabled() const;
    void SetEnabled(bool value);
    // The design flag: a control whose flag is off is never shown.
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Position in the tab order of its parent; -1 when the control takes no focus.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }
    TWinControl* Parent() const { return parent_; }

    plat::ui::detail::ControlImpl& Impl() const { return *impl_; }

protected:
    // Takes the toolkit widget the derived class created (owned by the parent's widget).
    TControl(TWinControl* parent, std::unique_ptr<plat::ui::detail::ControlImpl> impl);

private:
    friend class TWinControl;
    TWinControl* parent_;
    std::unique_ptr<plat::ui::detail::ControlImpl> impl_;
    bool visible_ = true;
    int tabOrder_ = -1;
};

// A control that holds other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;
    const std::vector<TControl*>& Controls() const { return children_; }

protected:
    using TControl::TControl;

private:
    friend class TControl;
    std::vector<TControl*> children_;
};

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public TWinControl, public IFormPlacement {
public:
    TForm();
    ~TForm() override;

    String Caption() const;
    void SetCaption(const String& text);
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    // Shown on screen now (normally or modally).
    bool Showing() const;
    void Show();
    void Hide();
    // Shows the form and returns once it has been closed, with its modal result.
    // Raises EInvalidOperation when the form is already visible.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value);
    // While shown modally: ends the modal show with mrCancel (the close query runs
    // as the show ends, then the form is hidden). Otherwise: runs the close query;
    // the application's main form then asks the application to end (the message loop
    // stops once the running handler has returned); another form is hidden.
    void Close();
    // Runs OnCloseQuery; true when the close may go on.
    bool CloseQuery();

    TCloseQueryEvent OnCloseQuery;

    // The placement the window placement store keeps: position of the frame on the
    // screen, client size, window state.
    String Name() const override { return TComponent::Name; }
    int Top() const override;
    int Left() const override;
    int Width() const override;
    int Height() const override;
    TWindowState WindowState() const override;
    void SetTop(int value) override;
    void SetLeft(int value) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    void SetWindowState(TWindowState value) override;

    // Puts the controls' TabOrder into the keyboard's focus chain (Show does it).
    void ApplyTabOrder();

    plat::ui::detail::FormImpl& FormImplementation() const { return *form_; }

private:
    friend class TApplication;
    void ShowAsMain();
    // The toolkit's side of the modal show: runs a local message loop until
    // EndModalLoop (or the end of the program) stops it.
    void RunModalLoop();
    void EndModalLoop();

    std::unique_ptr<plat::ui::detail::FormImpl> form_;
    bool modal_ = false;
    int modalResult_ = mrNone;
};

// A picture of 32-bit pixels, 0xAARRGGBB, row by row.
struct TPixelImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// The application: its main form, its message loop, its title and icon.
class TApplication : public TComponent {
public:
    // Sets the global Application to this object.
    TApplication();
    ~TApplication() override;

    // Creates the toolkit's application when there is none yet (no command-line
    // argument reaches it), installs the message box, the form font and the
    // handling of the session's end (SIGTERM, SIGHUP, SIGINT, the desktop session).
    void Initialize();

    // Constructs a form; the first form created becomes the main form once its
    // construction has finished. The application owns its forms.
    template <class T, class... Args> void CreateForm(T*& reference, Args&&... args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        reference = form.get();
        AdoptForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form (maximized when its window state says so) and runs the
    // message loop until the application is asked to end. Returns at once when that
    // happened already.
    void Run();
    // Asks the application to end: the message loop stops once the running handler
    // has returned.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting now.
    void ProcessMessages();
    // The session ends (the user logs off, SIGTERM): the main form's close query
    // runs, open message boxes and modal shows end, and the application ends.
    void EndSession();
    bool SessionEnded() const { return sessionEnded_; }

    // The program file's full path (UTF-8 on Linux).
    std::string ExeName() const;
    // The program file's name up to its first ".", every letter after the first in
    // lower case, unless a title has been set.
    String Title() const;
    void SetTitle(const String& title) { title_ = title; }
    const TPixelImage& Icon() const { return icon_; }
    void SetIcon(TPixelImage icon);

    // The exception box: a message box with the exception's message.
    void ShowException(const Exception& e);
    // Runs an event handler of the user interface: exceptions are caught and shown.
    void HandleEvent(const std::function<void()>& handler);

    plat::ui::detail::ApplicationImpl& Implementation() const { return *impl_; }

private:
    void AdoptForm(std::unique_ptr<TForm> form);
    // The toolkit's message loop: runs until ExitMessageLoop.
    void RunMessageLoop();
    void ExitMessageLoop();

    std::unique_ptr<plat::ui::detail::ApplicationImpl> impl_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool sessionEnded_ = false;
    String title_;
    TPixelImage icon_;
};

extern TApplication* Application;

namespace plat::ui {
// The default title for a program file name: up to the first ".", every letter
// after the first in lower case.
String TitleFromFileName(const String& fileName);
} // namespace plat::ui
