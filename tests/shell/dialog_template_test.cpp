// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog window's arrangement checked against its control table: the
// window host builds one widget per item, so a control missing, doubled or
// placed on top of another would show on screen only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/headless_ui.h"
#include "shell/about_dlg.h"
#include "shell/manual_path.h"
#include "shell/dlg_axes.h"
#include "shell/dlg_color.h"
#include "shell/dlg_contours.h"
#include "shell/dlg_data.h"
#include "shell/dlg_export.h"
#include "shell/dlg_fdata_set.h"
#include "shell/dlg_map_cnf.h"
#include "shell/dlg_scale.h"

namespace gridtint {
namespace {

// Checks each dialog's template against the dialog's own exchange table and against simple
// geometry. A table of cases pairs the expected caption, size and buttons with a factory, so the
// first three tests can loop over the dialogs and build each one on a headless UI. The first
// compares ids, bounds and buttons, the second compares items pair by pair, and the third matches
// the lines of tall labels with the boxes beside them. The last test looks at the about box alone.
// A new dialog is covered by the loops only once it has a row in the table.
struct DialogCase {
    const char* caption;
    int width, height;
    // Builds a fresh dialog on each call. The caller keeps the state and the Ui alive for as long
    // as it uses the dialog.
    std::function<std::unique_ptr<Dialog>(AppState&, Ui&)> make;
    bool hasCancel;
    std::vector<int> buttons;  // push buttons besides OK and Cancel
};

// Gives dialogs built from a state and a Ui the one signature the table's factory field takes.
// CAboutDlg is built from the Ui alone, so its row uses a lambda instead.
template <class D>
std::unique_ptr<Dialog> make(AppState& s, Ui& ui) {
    return std::make_unique<D>(s, ui);
}

// The list is built on the first call and then shared, so the returned reference holds for the
// whole run.
const std::vector<DialogCase>& dialogs() {
    static const std::vector<DialogCase> cases = {
        {"Data file settings", 298, 232, make<DlgFdataSet>, true,
         {DlgFdataSet::kEditButton, DlgFdataSet::kRefreshButton, DlgFdataSet::kDetectButton}},
        {"Data", 297, 300, make<DlgData>, true, {DlgData::kRefreshInfoButton}},
        {"Map configuration", 211, 196, make<DlgMapCnf>, true, {}},
        {"Map Display - Image settings", 318, 215, make<DlgColor>, true,
         {DlgColor::kBrowseButton, DlgColor::kLoadButton, DlgColor::kEditButton}},
        {"Axes Settings", 235, 322, make<DlgAxes>, true, {}},
        {"Color scale", 236, 178, make<DlgScale>, true, {}},
        {"Contours", 186, 92, make<DlgContours>, true, {}},
        {"Export image", 240, 174, make<DlgExport>, true, {}},
        {"About gridtint", 235, 131, [](AppState&, Ui& ui) { return std::make_unique<CAboutDlg>(ui); }, false, {}},
    };
    return cases;
}

std::string where(const TemplateItem& i) {
    std::ostringstream out;
    // Gives failure text such as: item 1 "OK" at 10,20 50x14.
    out << "item " << i.id << " \"" << i.text << "\" at " << i.x << "," << i.y << " " << i.width << "x"
        << i.height;
    return out.str();
}

// The dialog's arrangement; templates are static, so it outlives the dialog.
const DialogTemplate& templateOf(const DialogCase& c) {
    AppState s;
    HeadlessUi ui;
    // The dialog is a temporary that dies at the end of this statement, while the pointer is used
    // after it.
    const DialogTemplate* t = c.make(s, ui)->dialogTemplate();
    // A fatal ASSERT needs a function returning void, so a null template is recorded here and a
    // default one is returned in its place.
    EXPECT_NE(t, nullptr);
    static const DialogTemplate none;
    return t ? *t : none;
}

// The comparisons are strict, so items that only share an edge do not overlap: with a at x 0 and
// width 10 and b at x 10, the test 10 < 10 is false.
bool overlap(const TemplateItem& a, const TemplateItem& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Edges may coincide here, so an item flush with the border of its group box still counts as
// inside.
bool inside(const TemplateItem& inner, const TemplateItem& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST(DialogTemplate, EveryControlOnceEveryItemInsideAndTheStandardButtons) {
    for (const auto& c : dialogs()) {
        SCOPED_TRACE(c.caption);
        AppState s;
        HeadlessUi ui;
        auto dlg = c.make(s, ui);
        const DialogTemplate* t = dlg->dialogTemplate();
        // Stops the whole test, so the dialogs after this one are not checked in that run.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->caption, c.caption);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);

        // A multiset keeps repeats: a control placed twice gives {5, 5} against {5} and fails,
        // where a set would hide it.
        std::multiset<int> expected;
        // Held in a local so that the entries stay alive throughout the loop.
        ExchangeTable table = dlg->table();
        for (const auto& e : table.entries()) {
            // An IntegerRange entry adds no id; if it were counted, the template would need an
            // item for it.
            if (e.kind == ControlKind::IntegerRange) continue;
            // A radio group counts by its buttons, not by its own id: a group of three adds three
            // ids.
            if (e.kind == ControlKind::RadioGroup)
                for (const auto& b : e.buttons) expected.insert(b.id);
            else
                expected.insert(e.id);
        }
        std::multiset<int> controls;
        std::map<int, int> buttons;
        int defaults = 0;
        for (const auto& i : t->items) {
            EXPECT_GT(i.width, 0) << where(i);
            EXPECT_GT(i.height, 0) << where(i);
            EXPECT_GE(i.x, 0) << where(i);
            EXPECT_GE(i.y, 0) << where(i);
            EXPECT_LE(i.x + i.width, t->width) << where(i);
            EXPECT_LE(i.y + i.height, t->height) << where(i);
            if (i.kind == ItemKind::Control) {
                controls.insert(i.id);
                // Text belongs to labels, buttons and the like; a Control item carries none in the
                // template.
                EXPECT_TRUE(i.text.empty()) << where(i);
            }
            // The default button is counted here as well as below, so OK appears in this map like
            // the other push buttons.
            if (i.kind == ItemKind::Button || i.kind == ItemKind::DefaultButton) ++buttons[i.id];
            if (i.kind == ItemKind::DefaultButton) {
                ++defaults;
                EXPECT_EQ(i.id, kIdOk);
            }
        }
        EXPECT_EQ(controls, expected);
        EXPECT_EQ(defaults, 1);
        // count() on a map is 0 or 1, so a doubled Cancel shows up only in the full comparison
        // below.
        EXPECT_EQ(buttons.count(kIdCancel), c.hasCancel ? 1u : 0u);
        std::map<int, int> wanted{{kIdOk, 1}};
        if (c.hasCancel) wanted[kIdCancel] = 1;
        for (int b : c.buttons) wanted[b] = 1;
        // Comparing id and count together catches a missing, an unexpected and a doubled button at
        // once.
        EXPECT_EQ(buttons, wanted);
    }
}

TEST(DialogTemplate, NothingOverlapsAndGroupsHoldTheirItemsWhole) {
    for (const auto& c : dialogs()) {
        SCOPED_TRACE(c.caption);
        const auto& items = templateOf(c).items;
        // Starting b after a visits each pair once and never compares an item with itself.
        for (std::size_t a = 0; a < items.size(); ++a)
            for (std::size_t b = a + 1; b < items.size(); ++b) {
                const auto& p = items[a];
                const auto& q = items[b];
                if (!overlap(p, q)) continue;
                bool pGroup = p.kind == ItemKind::GroupBox;
                // When exactly one of the two is a group box, the other must lie wholly inside it.
                // Two group boxes, or two plain items, may not overlap at all, so nested groups
                // fail too.
                if (pGroup != (q.kind == ItemKind::GroupBox))
                    EXPECT_TRUE(pGroup ? inside(q, p) : inside(p, q)) << where(p) << " straddles " << where(q);
                else
                    ADD_FAILURE() << where(p) << " and " << where(q) << " overlap";
            }
    }
}

// A label of several lines serves the boxes at its right: every line that
// holds text has a control centred on it, and the label is tall enough for
// its lines.
TEST(DialogTemplate, MultiLineLabelsLineUpWithTheirBoxes) {
    for (const auto& c : dialogs()) {
        SCOPED_TRACE(c.caption);
        const auto& items = templateOf(c).items;
        for (const auto& label : items) {
            // Only labels with a blank line between their texts are examined; one that merely
            // wraps with a single line break is skipped.
            if (label.kind != ItemKind::Label || label.text.find("\n\n") == std::string::npos) continue;
            std::vector<std::string> lines;
            std::istringstream in(label.text);
            // Blank lines are kept as empty strings, so the index k stays the row number of each
            // line.
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            // A line takes 8 units, so three lines, the blank one included, need a height of at
            // least 24.
            EXPECT_GE(label.height, 8 * static_cast<int>(lines.size())) << where(label);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (lines[k].empty()) continue;
                // For a label at y 20 and k 2 this is 2 * 36 + 8 = 80, twice the middle of the row
                // from 36 to 44. A box at y 33 with height 14 also gives 66 + 14 = 80. The
                // tolerance of 2 below is therefore one unit.
                int centre = 2 * (label.y + 8 * static_cast<int>(k)) + 8;  // doubled: no halves
                bool served = false;
                for (const auto& box : items)
                    if (box.kind == ItemKind::Control && box.x >= label.x + label.width &&
                        std::abs(2 * box.y + box.height - centre) <= 2)
                        served = true;
                EXPECT_TRUE(served) << "line \"" << lines[k] << "\" of " << where(label);
            }
        }
    }
}

TEST(DialogTemplate, AboutShowsTheIconAndBothVersionsOneAboveTheOther) {
    HeadlessUi ui;
    CAboutDlg about(ui);
    const DialogTemplate* t = about.dialogTemplate();
    ASSERT_NE(t, nullptr);
    const TemplateItem* icon = nullptr;
    const TemplateItem* v10 = nullptr;
    const TemplateItem* v11 = nullptr;
    bool description = false;
    bool buildVersion = false;
    for (const auto& i : t->items) {
        // The literals are joined at compile time, so the macro has to expand to a string literal.
        if (i.text == "This build: gridtint version " GRIDTINT_PROJECT_VERSION) buildVersion = true;
        if (i.kind == ItemKind::Icon) icon = &i;
        if (i.text == kVersionLine10) v10 = &i;
        if (i.text == kVersionLine11) v11 = &i;
        if (i.text ==
            "The application loads grid data from an ascii n-column file and\ndisplays the grid as a color map  ")
            description = true;
    }
    // Must be fatal, because the lines below dereference all three pointers.
    ASSERT_TRUE(icon && v10 && v11);
    EXPECT_LT(icon->x, 16);
    EXPECT_LT(icon->y, 16);
    EXPECT_GE(v10->x, icon->x + icon->width);
    EXPECT_EQ(v10->x, v11->x);
    EXPECT_GE(v11->y, v10->y + v10->height);
    EXPECT_TRUE(description);
    // Besides the two fixed lines, the version this build really is, and
    // its home: the manual found for this program.
    EXPECT_TRUE(buildVersion);
    // The expected line is made from the same manualPath() lookup, so the test does not depend on
    // where the manual lies.
    EXPECT_TRUE(std::any_of(t->items.begin(), t->items.end(),
                            [](const TemplateItem& i) { return i.text == aboutHomeLine(manualPath()); }));
    // Nothing to read: OK simply ends it.
    EXPECT_TRUE(about.table().entries().empty());
    ui.runModal(about);
    EXPECT_EQ(about.result(), DialogResult::Ok);
}

}  // namespace
}  // namespace gridtint
