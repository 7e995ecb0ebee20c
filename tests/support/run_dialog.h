// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a dialog through a HeadlessUi with a scripted user: the user's
// actions, then one press of OK.
#pragma once

#include <functional>

#include "platform/headless_ui.h"

namespace gridtint::testing {

// The dialog's result when OK (or an earlier action) ended it; Cancel when
// it is still open after OK, as if the user then gave up.
inline DialogResult runDialog(HeadlessUi& ui, Dialog& dialog, const std::function<void(DialogUser&)>& act) {
    ui.onModal = [&](Dialog& d) {
        DialogUser user(d);
        if (act) act(user);
        if (!d.ended()) user.press(kIdOk);
        return d.ended() ? d.result() : DialogResult::Cancel;
    };
    return ui.runModal(dialog);
}

}  // namespace gridtint::testing
