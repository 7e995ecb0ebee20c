// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_icon.h"

#include <gtest/gtest.h>

#include <set>

namespace gridtint {
namespace {

constexpr Color kBlack = 0;

TEST(ProgramIcon, SquareFramedAndColorful) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        std::vector<Color> px = programIcon(size);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size);
        auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * size + x]; };

        // The frame's edges, found from the middle row and column (the ticks
        // sit at the thirds, away from both).
        int mid = size / 2;
        int left = 0, right = size - 1, top = 0, bottom = size - 1;
        while (left < size && at(left, mid) != kBlack) ++left;
        while (right >= 0 && at(right, mid) != kBlack) --right;
        while (top < size && at(mid, top) != kBlack) ++top;
        while (bottom >= 0 && at(mid, bottom) != kBlack) --bottom;
        ASSERT_LT(left + 4, right);
        ASSERT_LT(top + 4, bottom);
        for (int x = left; x <= right; ++x) {
            EXPECT_EQ(at(x, top), kBlack) << x;
            EXPECT_EQ(at(x, bottom), kBlack) << x;
        }
        for (int y = top; y <= bottom; ++y) {
            EXPECT_EQ(at(left, y), kBlack) << y;
            EXPECT_EQ(at(right, y), kBlack) << y;
        }

        // A field of many colors inside, running from blue to red.
        std::set<Color> inner;
        for (int y = top + 1; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x)
                if (at(x, y) != kBlack) inner.insert(at(x, y));
        EXPECT_GE(inner.size(), size < 32 ? 30u : 100u);
        Color lowerLeft = at(left + size / 10 + 1, bottom - size / 10 - 1);
        EXPECT_GT(blueOf(lowerLeft), redOf(lowerLeft));
        Color hot = 0;
        for (Color c : inner)
            if (redOf(c) == 255 && greenOf(c) < 64) hot = c;
        EXPECT_NE(hot, 0u) << "no red in the field";

        // Ticks stick out of the frame at the left and below.
        int ticksBelow = 0;
        for (int x = left; x <= right; ++x)
            if (at(x, bottom + 1) == kBlack) ++ticksBelow;
        EXPECT_GE(ticksBelow, 2);
    }
    EXPECT_TRUE(programIcon(0).empty());
}

}  // namespace
}  // namespace gridtint
