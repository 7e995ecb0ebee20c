// The "Map configuration" dialog. (Its controls and handlers are still to come; until
// then it opens empty and its OK only closes it.)
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"
#include "state/app_state.h"

namespace gridtint {

class DlgMapCnf : public Dialog {
public:
    // Prepares the copy from s.
    DlgMapCnf(AppState& s, Ui& ui) : Dialog(ui), s_(s) {}

private:
    [[maybe_unused]] AppState& s_;
};

}  // namespace gridtint
