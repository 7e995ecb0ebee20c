// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/row_split.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace gridtint {
namespace {

// Whatever the count and whatever threads start, every item is done once:
// none is skipped when threads race for the last ones, none is done twice.
TEST(RowSplit, EveryItemTakenIsDoneOnceOnWhicheverThread) {
    struct Case {
        int count;
        long long cellsPerItem;  // large enough to start helpers, or not
    };
    for (const Case c : {Case{0, 1 << 20}, Case{1, 1 << 20}, Case{3, 1}, Case{7, 1 << 20}, Case{1000, 1 << 20},
                         Case{1000, 1}}) {
        const auto done = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(c.count) + 1);
        for (int k = 0; k <= c.count; ++k) done[k] = 0;
        forEachTaken(c.count, c.cellsPerItem, [&](int item) {
            if (item < 0 || item >= c.count) {
                done[c.count].fetch_add(1);  // out of range
                return;
            }
            done[item].fetch_add(1);
        });
        for (int k = 0; k < c.count; ++k) EXPECT_EQ(done[k].load(), 1) << "item " << k << " of " << c.count;
        EXPECT_EQ(done[c.count].load(), 0) << c.count << " items";
    }
}

}  // namespace
}  // namespace gridtint
