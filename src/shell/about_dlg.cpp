// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about_dlg.h"

#include "shell/manual_path.h"
#include "shell/version.h"

namespace gridtint {

// Supplies the About box as a fixed table of items, two of whose labels are composed at run time:
// one from the program version, one from the manual's path. Both lines are plain functions that
// return their text, so they can be had without opening the dialog.
std::string aboutBuildLine() { return std::string("This build: gridtint version ") + programVersion(); }

// An empty path selects the "not installed" wording; a path such as /x/manual gives "Home:
// /x/manual".
std::string aboutHomeLine(const std::string& manual) {
    return manual.empty() ? std::string("Home: the manual is not installed") : "Home: " + manual;
}

const DialogTemplate* CAboutDlg::dialogTemplate() const {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The manual's path is looked up only then; a later change does not show.
    static const DialogTemplate t{
        "About gridtint",
        235,
        131,
        {
            {ItemKind::Icon, 0, "", 11, 11, 21, 20, Align::Left},
            {ItemKind::Label, 0, kVersionLine10, 42, 10, 128, 8, Align::Left},
            {ItemKind::Label, 0, kVersionLine11, 42, 22, 128, 8, Align::Left},
            {ItemKind::Label, 0, "Written by the gridtint developers, with thanks\nto everyone who reported a problem.", 42, 38, 180,
             16, Align::Left},
            {ItemKind::Label, 0, aboutBuildLine(), 42, 58, 180, 8, Align::Left},
            {ItemKind::Label, 0, aboutHomeLine(manualPath()), 42, 68, 186, 8, Align::Left},
            {ItemKind::GroupBox, 0, "", 7, 82, 221, 42, Align::Left},
            {ItemKind::Label, 0,
             "The application loads grid data from an ascii n-column file and\ndisplays the grid as a color "
             "map  ",
             14, 94, 207, 20, Align::Left},
            {ItemKind::DefaultButton, kIdOk, "OK", 178, 7, 50, 14, Align::Centre},
        },
    };
    return &t;
}

}  // namespace gridtint
