// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui.h"

#include <gtest/gtest.h>

#include "platform/headless_ui.h"

namespace gridtint {
namespace {

TEST(BusyCursor, NestedGuardsSwitchTheCursorOnceEachWay) {
    HeadlessUi ui;
    {
        BusyCursor outer(ui);
        EXPECT_TRUE(ui.busy());
        {
            BusyCursor inner(ui);
            BusyCursor innermost(ui);
        }
        // The inner guards closing leave the outer one's cursor on.
        EXPECT_TRUE(ui.busy());
        EXPECT_EQ(ui.busyOnCount(), 1);
        EXPECT_EQ(ui.busyOffCount(), 0);
    }
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(ui.busyOnCount(), 1);
    EXPECT_EQ(ui.busyOffCount(), 1);

    // The depth is back at zero: the next guard switches again.
    { BusyCursor again(ui); }
    EXPECT_EQ(ui.busyOnCount(), 2);
    EXPECT_EQ(ui.busyOffCount(), 2);
}

TEST(BusyCursor, EachUiCountsItsOwnGuards) {
    HeadlessUi a, b;
    BusyCursor onA(a);
    {
        BusyCursor onB(b);
    }
    EXPECT_TRUE(a.busy());
    EXPECT_FALSE(b.busy());
    EXPECT_EQ(b.busyOnCount(), 1);
    EXPECT_EQ(b.busyOffCount(), 1);
}

}  // namespace
}  // namespace gridtint
