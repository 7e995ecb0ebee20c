// The About box. (Its texts and icon are still to come.)
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

class CAboutDlg : public Dialog {
public:
    explicit CAboutDlg(Ui& ui) : Dialog(ui) {}
};

}  // namespace gridtint
