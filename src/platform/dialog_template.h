// SPDX-License-Identifier: GPL-3.0-or-later
// The arrangement of a dialog window: caption, size and the place of every
// label, group box, control and button, in dialog units (a quarter of the
// font's average character width across, an eighth of its height down).
//
// It is data only. A dialog declares it beside its control table; a window
// layer builds the window from it, and the headless layer ignores it. The
// order of the items is the tab order of the controls and buttons in it.
#pragma once

#include <string>
#include <vector>

namespace gridtint {

enum class ItemKind {
    Label,          // static text; may hold line feeds
    GroupBox,       // a titled frame drawn around other items
    Control,        // the exchange table's control of that id (a box, a
                    // check box, or one radio button of a group)
    Button,         // a push button; pressing it calls Dialog::press(id)
    DefaultButton,  // the push button Enter presses
    Icon,           // the program icon, 32 x 32 pixels
};

enum class Align { Left, Right, Centre };

struct TemplateItem {
    ItemKind kind = ItemKind::Label;
    int id = 0;        // controls and buttons; 0 for labels and group boxes
    std::string text;  // labels, group boxes and buttons; a control's text
                       // comes from its exchange table row
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    Align align = Align::Left;
};

struct DialogTemplate {
    std::string caption;
    int width = 0;  // client size, dialog units
    int height = 0;
    std::vector<TemplateItem> items;
};

}  // namespace gridtint
