// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program icon, the two version lines, who wrote the
// program, where to reach them, and what the program does. OK, Escape and
// the close box end it; nothing else happens.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

inline constexpr const char* kVersionLine10 = "gridtint Version 1.0,  Sep 2006";
inline constexpr const char* kVersionLine11 = "gridtint Version 1.1,  February 2007";

// The contact line: the version this build carries, beside the two fixed
// version lines above it.
std::string aboutBuildLine();
// The project's home: the manual installed with this program (or the
// build's), as a path, since there is no address on the web to give.
std::string aboutHomeLine(const std::string& manual);

class CAboutDlg : public Dialog {
public:
    explicit CAboutDlg(Ui& ui) : Dialog(ui) {}

    const DialogTemplate* dialogTemplate() const override;
};

}  // namespace gridtint
