// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every modal settings dialog: its lifetime from open to end,
// its control table, the exchange between the dialog copy and the controls,
// the buttons and the focus notification.
//
// It does not know about any window: the Qt layer and HeadlessUi drive the
// same object. The controls are kept in memory unless a window layer puts
// its own Controls in with setControls.
#pragma once

#include "platform/dialog_template.h"
#include "platform/exchange.h"
#include "platform/ui.h"

namespace gridtint {

// The command numbers of the two standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Dialog {
public:
    Dialog() = default;
    explicit Dialog(Ui& ui) : ui_(&ui) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Declares the controls in exchange order, bound to the dialog copy.
    virtual void DoDataExchange(ExchangeTable&) {}
    // The window's arrangement; null for a dialog that is never shown on
    // a screen.
    virtual const DialogTemplate* dialogTemplate() const { return nullptr; }

    // Called once when the dialog opens, before any handler: shows the copy.
    virtual void onOpen() { updateData(Exchange::Show); }
    // The OK button (also Enter on the default button): reads the controls
    // and ends the dialog when the read succeeded.
    virtual void OnOK() {
        if (updateData(Exchange::Read)) endDialog(DialogResult::Ok);
    }
    // Cancel, Escape and the close box.
    virtual void OnCancel() { endDialog(DialogResult::Cancel); }
    // A push button other than OK and Cancel.
    virtual void OnButton(int /*id*/) {}
    // A control has received the input focus.
    virtual void OnSetFocus(int /*id*/) {}
    // The user has clicked radio button id: it is on, the others of its
    // group off.
    virtual void OnRadioClicked(int /*id*/) {}

    // Runs the control table one way. A failed read has shown its message;
    // the focus then goes into the failing control, with its notification as
    // when the user puts it there, and false is returned.
    bool updateData(Exchange direction);

    // What the user does: press a button by its id (kIdOk, kIdCancel or
    // another), or move the focus into a control.
    void press(int id);
    void moveFocus(int id);

    Controls& controls() { return *controls_; }
    const Controls& controls() const { return *controls_; }
    // A window layer's controls; null goes back to the in-memory ones.
    void setControls(Controls* c) { controls_ = c ? c : &memory_; }
    // The control table as DoDataExchange declares it now.
    ExchangeTable table();

    // The Ui that shows the exchange messages; the runner attaches its own.
    void attachUi(Ui& ui) { ui_ = &ui; }
    Ui* ui() const { return ui_; }

    void endDialog(DialogResult r) {
        ended_ = true;
        result_ = r;
    }
    bool ended() const { return ended_; }
    DialogResult result() const { return result_; }
    // Makes the dialog runnable again (a runner calls it on open).
    void resetEnd() { ended_ = false; }

private:
    Ui* ui_ = nullptr;
    MemoryControls memory_;
    Controls* controls_ = &memory_;
    bool ended_ = false;
    DialogResult result_ = DialogResult::Cancel;
};

inline ExchangeTable Dialog::table() {
    ExchangeTable t;
    DoDataExchange(t);
    return t;
}

inline bool Dialog::updateData(Exchange direction) {
    ExchangeTable t = table();
    int failedId = 0;
    if (runExchange(t, *controls_, direction, ui_, failedId)) return true;
    // The message box took the focus; the control receives it anew even if
    // it held it before.
    controls_->setFocus(failedId);
    OnSetFocus(failedId);
    return false;
}

inline void Dialog::press(int id) {
    if (id == kIdOk)
        OnOK();
    else if (id == kIdCancel)
        OnCancel();
    else
        OnButton(id);
}

inline void Dialog::moveFocus(int id) {
    bool moved = controls_->focus() != id;
    controls_->setFocus(id);
    // A control that already holds the focus does not receive it again.
    if (moved) OnSetFocus(id);
}

}  // namespace gridtint
