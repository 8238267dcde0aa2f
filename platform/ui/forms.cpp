// TWinControl and TForm without their toolkit: the controls that outlive their
// container, the tab order, the modal show with its states, close and close query.
#include "platform/ui/native.h"

#include <algorithm>

// ---- TWinControl ----

TWinControl::~TWinControl()
{
    for (TControl* child : children_)
        child->parent_ = nullptr;
}

namespace {

void CollectTabOrder(const TWinControl& parent, std::vector<const TControl*>& out)
{
    std::vector<const TControl*> children;
    for (const TControl* c : parent.Controls())
        if (c->TabOrder() >= 0) children.push_back(c);
    std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    for (const TControl* c : children) {
        if (auto* box = dynamic_cast<const TWinControl*>(c); box && !box->Controls().empty())
            CollectTabOrder(*box, out);
        else
            out.push_back(c);
    }
}

} // namespace

namespace plat::ui {

std::vector<const TControl*> TabOrder(const TWinControl& form)
{
    std::vector<const TControl*> order;
    CollectTabOrder(form, order);
    return order;
}

} // namespace plat::ui

// ---- TForm ----

void TForm::ShowAsMain()
{
    Show();
}

int TForm::ShowModal()
{
    if (Showing() || modal_)
        throw EInvalidOperation(u"Sichtbares Fenster kann nicht in modales geändert werden");
    modal_ = true;
    modalResult_ = mrNone;
    Show();
    for (;;) {
        const bool ending = Application && Application->Terminated();
        if (modalResult_ == mrNone && !ending) RunModalLoop();
        // The program ends: the show ends too, without asking the close query.
        if (Application && Application->Terminated()) {
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        // A result ends the show only when the close query lets it.
        if (modalResult_ != mrNone) {
            if (CloseQuery()) break;
            modalResult_ = mrNone;
        }
    }
    Hide();
    modal_ = false;
    return modalResult_;
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (value != mrNone) EndModalLoop();
}

void TForm::Close()
{
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}
