// The base of every modal settings dialog: its lifetime from open to end.
//
// It does not know about any window: the Qt layer and HeadlessUi drive the
// same object. The exchange of values between the dialog copy and the
// controls is added on top of this base.
#pragma once

#include "platform/ui.h"

namespace gridtint {

class Dialog {
public:
    virtual ~Dialog() = default;

    // Called once when the dialog opens, before any handler.
    virtual void onOpen() {}
    // The OK button (also Enter on the default button).
    virtual void OnOK() { endDialog(DialogResult::Ok); }
    // Cancel, Escape and the close box.
    virtual void OnCancel() { endDialog(DialogResult::Cancel); }

    void endDialog(DialogResult r) {
        ended_ = true;
        result_ = r;
    }
    bool ended() const { return ended_; }
    DialogResult result() const { return result_; }
    // Makes the dialog runnable again (a runner calls it on open).
    void resetEnd() { ended_ = false; }

private:
    bool ended_ = false;
    DialogResult result_ = DialogResult::Cancel;
};

}  // namespace gridtint
