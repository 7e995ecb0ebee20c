// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_axes.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "support/run_dialog.h"

namespace gridtint {
namespace {

using testing::runDialog;

// Runs DlgAxes on a headless UI and compares what is typed and checked with the AppState fields
// afterwards. Two tables tie control ids to int members of AppState, so one loop can fill the
// boxes and another can read the state back. The values are counted along the rows, which makes
// the row order part of the tests. runDialog plays the user's actions and then presses OK itself;
// when OK is refused, the result is Cancel. The title boxes hold strings and are tested separately
// at the end.
struct Box {
    int id;
    int AppState::*field;
};

// The negative test relies on this order: counting down from -1, the first row gets -1 and the
// fourteenth, kScaleDecimalsBox, gets -14. Inserting or moving rows means changing those literals.
const Box kBoxes[] = {
    {DlgAxes::kHTickCountBox, &AppState::hTickCount},
    {DlgAxes::kHTickSizeBox, &AppState::hTickSize},
    {DlgAxes::kHLabelDecimalsBox, &AppState::hLabelDecimals},
    {DlgAxes::kHLabelShiftXBox, &AppState::hLabelShiftX},
    {DlgAxes::kHLabelShiftYBox, &AppState::hLabelShiftY},
    {DlgAxes::kVTickCountBox, &AppState::vTickCount},
    {DlgAxes::kVTickSizeBox, &AppState::vTickSize},
    {DlgAxes::kVLabelDecimalsBox, &AppState::vLabelDecimals},
    {DlgAxes::kVLabelShiftXBox, &AppState::vLabelShiftX},
    {DlgAxes::kVLabelShiftYBox, &AppState::vLabelShiftY},
    {DlgAxes::kScaleLengthBox, &AppState::scaleLength},
    {DlgAxes::kScaleWidthBox, &AppState::scaleWidth},
    {DlgAxes::kScaleLevelsBox, &AppState::scaleLevels},
    {DlgAxes::kScaleDecimalsBox, &AppState::scaleDecimals},
};

// These fields are ints that hold 0 or 1, which lets them share the Box type. The header titles
// check is not in the list; the title test covers it.
const Box kChecks[] = {
    {DlgAxes::kShowFrameCheck, &AppState::showFrame},
    {DlgAxes::kShowLabelsCheck, &AppState::showLabels},
    {DlgAxes::kShowTicksCheck, &AppState::showTicks},
    {DlgAxes::kShowCapturePointsCheck, &AppState::showCapturePoints},
    {DlgAxes::kShowScaleCheck, &AppState::showScale},
    {DlgAxes::kRoundTicksCheck, &AppState::roundTicks},
};

TEST(DlgAxes, OkStoresEveryBoxAndCheckWithoutARangeCheck) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgAxes d(*s, ui);
    // Each box gets its own large value, so a swapped binding shows.
    ASSERT_EQ(runDialog(ui, d,
                        [](DialogUser& u) {
                            // The boxes get 100000 to 100013 in row order.
                            int value = 100000;
                            // A failed ASSERT inside the lambda leaves only the lambda; the test
                            // itself goes on.
                            for (const auto& b : kBoxes) ASSERT_TRUE(u.type(b.id, std::to_string(value++)));
                            // The wanted state comes from the parity of the id, so the comparison
                            // after the dialog can work it out again without a second list.
                            for (const auto& c : kChecks) ASSERT_TRUE(u.setChecked(c.id, c.id % 2 == 0));
                        }),
              DialogResult::Ok);
    EXPECT_TRUE(ui.messages().empty());
    // Starts again at the same number, since the loop must repeat the sequence that was typed.
    int value = 100000;
    // The .* operator binds more loosely than the dot, so b.field is taken first and then applied
    // to the state.
    for (const auto& b : kBoxes) EXPECT_EQ((*s).*b.field, value++) << b.id;
    for (const auto& c : kChecks) EXPECT_EQ((*s).*c.field, c.id % 2 == 0 ? 1 : 0) << c.id;
}

TEST(DlgAxes, NegativeValuesFromTheStateAreShownWithTheirSignAndKept) {
    auto s = std::make_unique<AppState>();
    int value = -1;
    for (const auto& b : kBoxes) (*s).*b.field = value--;
    // Both are marked as built before the dialog runs; otherwise the readiness checks at the end
    // could not show that OK left them alone.
    stampMapBuilt(*s);
    stampImageBuilt(*s);
    HeadlessUi ui;
    DlgAxes d(*s, ui);
    ASSERT_EQ(runDialog(ui, d,
                        [](DialogUser& u) {
                            EXPECT_EQ(u.text(DlgAxes::kHTickCountBox), "-1");
                            EXPECT_EQ(u.text(DlgAxes::kScaleDecimalsBox), "-14");
                            // The sign cannot be typed back in.
                            EXPECT_FALSE(u.type(DlgAxes::kHTickCountBox, "-1"));
                        }),
              DialogResult::Ok);
    value = -1;
    for (const auto& b : kBoxes) EXPECT_EQ((*s).*b.field, value--) << b.id;
    EXPECT_EQ(mapReady(*s), 1);  // the map and image stay as they are
    EXPECT_EQ(imageReady(*s), 1);
}

// One change is made before the emptied box and one after it. Neither may reach the state, since a
// failed read stores nothing.
TEST(DlgAxes, AnEmptiedBoxStopsTheReadThere) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgAxes d(*s, ui);
    EXPECT_EQ(runDialog(ui, d,
                        [](DialogUser& u) {
                            u.setChecked(DlgAxes::kShowFrameCheck, false);
                            u.type(DlgAxes::kVTickSizeBox, "");
                            u.type(DlgAxes::kScaleWidthBox, "9");
                        }),
              DialogResult::Cancel);
    // Exactly one message: the read ends at the first bad box and does not go on to report others.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Enter an integer."});
    EXPECT_EQ(d.controls().focus(), DlgAxes::kVTickSizeBox);
    // The test never sets these two fields, so 1 and 30 are the start values of AppState.
    EXPECT_EQ(s->showFrame, 1);
    EXPECT_EQ(s->scaleWidth, 30);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The title boxes store what was typed, each into its own title; an
// emptied box leaves no title. The header names' check box starts off.
TEST(DlgAxes, TitleBoxesStoreTheirTexts) {
    auto s = std::make_unique<AppState>();
    // A title is set first, so that finding it empty afterwards proves that the emptied box
    // cleared it.
    s->scaleTitle = "old";
    HeadlessUi ui;
    DlgAxes d(*s, ui);
    ASSERT_EQ(runDialog(ui, d,
                        [](DialogUser& u) {
                            EXPECT_FALSE(u.checked(DlgAxes::kHeaderTitlesCheck));
                            ASSERT_TRUE(u.setChecked(DlgAxes::kHeaderTitlesCheck, true));
                            // The comma and the spaces must come back unchanged.
                            ASSERT_TRUE(u.type(DlgAxes::kPlotTitleBox, "Elevation, 2026"));
                            ASSERT_TRUE(u.type(DlgAxes::kXTitleBox, "lon"));
                            ASSERT_TRUE(u.type(DlgAxes::kYTitleBox, "lat"));
                            ASSERT_TRUE(u.type(DlgAxes::kScaleTitleBox, ""));
                        }),
              DialogResult::Ok);
    EXPECT_EQ(s->plotTitle, "Elevation, 2026");
    EXPECT_EQ(s->xTitle, "lon");
    EXPECT_EQ(s->yTitle, "lat");
    EXPECT_EQ(s->scaleTitle, "");
    EXPECT_EQ(s->titlesFromHeader, 1);
}

}  // namespace
}  // namespace gridtint
