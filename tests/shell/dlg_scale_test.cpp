// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "support/run_dialog.h"

namespace gridtint {
namespace {

using testing::runDialog;

// Holds the state and the headless UI outside the dialog: run() builds a new dialog over them, so
// fields set in s before run() are what the dialog opens with, and s afterwards shows what OK
// stored.
struct Fixture {
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;

    // Stamps the image as built without computing one, so imageReady starts at 1 and a drop to 0
    // can be seen.
    Fixture() { stampImageBuilt(*s); }

    // act only fills in controls. The OK comes from runDialog after it, and a refused OK shows up
    // here as DialogResult::Cancel with the message left in ui.texts().
    DialogResult run(const std::function<void(DialogUser&)>& act) {
        DlgScale d(*s, ui);
        return runDialog(ui, d, act);
    }
};

TEST(DlgScale, OkStoresTheSettingsAndClearsImageReady) {
    Fixture f;
    ASSERT_EQ(f.run([](DialogUser& u) {
                  u.clickRadio(DlgScale::kEqualizedRadio);
                  u.setChecked(DlgScale::kUseCentreCheck, true);
                  EXPECT_TRUE(u.type(DlgScale::kCentreBox, "-2.5"));
                  // 49 is the largest percentage the box takes; the refusal table below has 50,
                  // the first one past it.
                  EXPECT_TRUE(u.type(DlgScale::kPercentBox, "49"));
              }),
              DialogResult::Ok);
    EXPECT_EQ(f.s->scaleMode, 2);
    EXPECT_EQ(f.s->useCentre, 1);
    EXPECT_EQ(f.s->colorCentre, -2.5);
    EXPECT_EQ(f.s->autoRangePercent, 49);
    // OK only marks the image as out of date. Nothing here builds it again, so the flag stays at
    // 0.
    EXPECT_EQ(imageReady(*f.s), 0);
    EXPECT_TRUE(f.ui.texts().empty());
}

TEST(DlgScale, RefusalsKeepTheDialogOpenAndTheState) {
    struct Case {
        const char* name;
        int radio;
        bool centre;
        const char* centreText;
        const char* percentText;
        // With 0 the color range is fixed and zmin is its lower end, which a log scale needs above
        // zero.
        int autoRange;
        double zmin;
        const char* message;
    };
    // Each row has one fault. "centre inf" leaves the box unticked, so the centre's text is
    // checked even when it is not in use. 1e999 is past the largest double, about 1.8e308. The
    // last row leaves the centre unticked, so its "0" is allowed and only the fixed range starting
    // at 0 can be refused.
    const Case cases[] = {
        {"percent 50", DlgScale::kLinearRadio, false, "0", "50", 1, 0, "Enter an integer between 0 and 49."},
        {"percent emptied", DlgScale::kLinearRadio, false, "0", "", 1, 0, "Enter an integer."},
        {"centre letters", DlgScale::kLinearRadio, true, "abc", "0", 1, 0, "Enter a number."},
        {"centre nan", DlgScale::kLinearRadio, true, "nan", "0", 1, 0, "Enter a number."},
        {"centre inf", DlgScale::kLinearRadio, false, "inf", "0", 1, 0, "Enter a number."},
        {"centre -infinity", DlgScale::kLinearRadio, true, "-infinity", "0", 1, 0, "Enter a number."},
        {"centre beyond the doubles", DlgScale::kLinearRadio, true, "1e999", "0", 1, 0, "Enter a number."},
        {"log centre at zero", DlgScale::kLogRadio, true, "0", "0", 1, 1, kLogCentreNotPositive},
        {"log fixed range from zero", DlgScale::kLogRadio, false, "0", "0", 0, 0, kLogRangeNotPositive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The range fields have to be set before run(), which constructs the dialog over them.
        f.s->autoColorRange = c.autoRange;
        f.s->colorZmin = c.zmin;
        EXPECT_EQ(f.run([&](DialogUser& u) {
                      u.clickRadio(c.radio);
                      u.setChecked(DlgScale::kUseCentreCheck, c.centre);
                      u.type(DlgScale::kCentreBox, c.centreText);
                      u.type(DlgScale::kPercentBox, c.percentText);
                  }),
                  DialogResult::Cancel);
        // Comparing the whole list also proves that one refusal gives one message, not several.
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{c.message});
        // These are the values of a new state. A dialog that stored some fields before checking
        // the others would leave one of them changed.
        EXPECT_EQ(f.s->scaleMode, 0);
        EXPECT_EQ(f.s->useCentre, 0);
        EXPECT_EQ(f.s->autoRangePercent, 0);
        EXPECT_EQ(imageReady(*f.s), 1);
    }
}

TEST(DlgScale, ANewModeDerivesTheAutomaticRangeAgain) {
    // With 0 the fixed range 1 to 2 must survive the change of mode; with 1 it must be replaced by
    // one derived from zMin and zMax.
    for (int autoRange = 0; autoRange <= 1; ++autoRange) {
        SCOPED_TRACE(autoRange);
        Fixture f;
        f.s->autoColorRange = autoRange;
        f.s->zMin = 1e-3;
        f.s->zMax = 1e5;
        f.s->colorZmin = 1;
        f.s->colorZmax = 2;
        ASSERT_EQ(f.run([](DialogUser& u) { u.clickRadio(DlgScale::kLogRadio); }), DialogResult::Ok);
        // The automatic range is taken in log10: 1e-3 to 1e5 is -3 to 5, a span of 8, and a tenth
        // of it (0.8) comes off each end, giving -2.2 and 4.2. In data units that is about 0.0063
        // and 15849, hence the different tolerances.
        EXPECT_NEAR(f.s->colorZmin, autoRange ? std::pow(10.0, -2.2) : 1, 1e-12);
        EXPECT_NEAR(f.s->colorZmax, autoRange ? std::pow(10.0, 4.2) : 2, 1e-6);
    }
}

TEST(DlgScale, TheCentreBoxOffersTheMiddleOfTheColorRange) {
    // Ticking the diverging scale on data from 5 to 8.8 centres it inside
    // the range; a centre already in use is shown as it is, and an offer
    // left unused is not stored.
    struct Case {
        const char* name;
        int useCentre;
        bool tick;
        const char* shown;
        double stored;
    };
    // The middle is (5 + 8.8) / 2 = 6.9. The old centre of -1 lies outside the range, so it cannot
    // be mistaken for the offer.
    const Case cases[] = {
        {"ticked", 0, true, "6.9", 6.9},
        {"left unticked", 0, false, "6.9", -1},
        {"in use", 1, true, "-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.s->colorZmin = 5;
        f.s->colorZmax = 8.8;
        f.s->useCentre = c.useCentre;
        f.s->colorCentre = -1;
        ASSERT_EQ(f.run([&](DialogUser& u) {
                      // Read before the box is ticked, so the offer must already be there when the
                      // dialog opens.
                      EXPECT_EQ(u.text(DlgScale::kCentreBox), c.shown);
                      u.setChecked(DlgScale::kUseCentreCheck, c.tick);
                  }),
                  DialogResult::Ok);
        EXPECT_EQ(f.s->colorCentre, c.stored);
        EXPECT_EQ(f.s->useCentre, c.tick ? 1 : 0);
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// A range at the largest double: its middle, shown with 15 digits, would
// read back as inf; the box offers the centre in use instead, and OK closes.
TEST(DlgScale, ARangeAtTheDoubleLimitStillCloses) {
    Fixture f;
    // With 15 digits the largest double, 1.7976931348623157e308, rounds up to
    // 1.79769313486232e308, which no double can hold.
    f.s->colorZmin = f.s->colorZmax = std::numeric_limits<double>::max();
    f.s->colorCentre = 2;
    ASSERT_EQ(f.run([&](DialogUser& u) {
                  EXPECT_EQ(u.text(DlgScale::kCentreBox), "2");
                  // Ticked so that the centre shown is really stored and used by the OK that
                  // follows.
                  u.setChecked(DlgScale::kUseCentreCheck, true);
              }),
              DialogResult::Ok);
    EXPECT_EQ(f.s->colorCentre, 2);
    EXPECT_TRUE(f.ui.texts().empty());
}

}  // namespace
}  // namespace gridtint
