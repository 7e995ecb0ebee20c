// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/random.h"

#include <gtest/gtest.h>

namespace gridtint {
namespace {

TEST(Random, SequenceAfterSeeding12345) {
    seedRandom(12345);
    const int expected[] = {7584, 19164, 25795, 22125, 5828, 23405};
    for (int e : expected) EXPECT_EQ(nextRandom(), e);
}

TEST(Random, ReseedingRestartsAndValuesStayInRange) {
    seedRandom(0xFFFFFFFFu);
    int first = nextRandom();
    for (int i = 0; i < 100000; ++i) {
        int v = nextRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    seedRandom(0xFFFFFFFFu);
    EXPECT_EQ(nextRandom(), first);
}

}  // namespace
}  // namespace gridtint
