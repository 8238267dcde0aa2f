// Standard controls: edit box, check box, label, button.
#pragma once

#include "platform/ui/forms.h"

class TEdit : public TControl {
public:
    explicit TEdit(TWinControl* parent);
    String Text() const;
    void SetText(const String& text);
};

// Labels and check boxes keep their place; they grow wider than it when the caption
// needs more room with the font at hand, and never shrink below it.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height) override;
    String Caption() const;
    void SetCaption(const String& text);
    bool Checked() const;
    // Giving the box a state other than the one it has fires OnClick, as a click does.
    void SetChecked(bool value);

    TNotifyEvent OnClick;
};

// A caption; drawn greyed while disabled.
class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height) override;
    String Caption() const;
    void SetCaption(const String& text);
};

// A push button. No button is the default or the cancel button: Enter and Escape
// press none.
class TButton : public TControl {
public:
    explicit TButton(TWinControl* parent);
    String Caption() const;
    void SetCaption(const String& text);
    // Runs OnClick as a press of the button does (exceptions reach the caller).
    void Click();

    TNotifyEvent OnClick;
};
