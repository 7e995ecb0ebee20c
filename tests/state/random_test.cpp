// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/random.h"

#include <gtest/gtest.h>

namespace gridtint {
namespace {

// Pins the exact numbers drawn after one seed, the 0 to 32767 range of 100000 draws and the
// restart that reseeding gives.
TEST(Random, SequenceAfterSeeding12345) {
    RandomGenerator g;
    seedRandom(g, 12345);
    const int expected[] = {7584, 19164, 25795, 22125, 5828, 23405};
    for (int e : expected) EXPECT_EQ(nextRandom(g), e);
}

TEST(Random, ReseedingRestartsAndValuesStayInRange) {
    RandomGenerator g;
    seedRandom(g, 0xFFFFFFFFu);
    int first = nextRandom(g);
    for (int i = 0; i < 100000; ++i) {
        int v = nextRandom(g);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    // The same seed after 100001 draws must bring back the first value.
    seedRandom(g, 0xFFFFFFFFu);
    EXPECT_EQ(nextRandom(g), first);
}

}  // namespace
}  // namespace gridtint
