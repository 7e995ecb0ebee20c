// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/format.h"

#include <gtest/gtest.h>

namespace gridtint {
namespace {

TEST(FormatText, FormatsShortAndLongResults) {
    EXPECT_EQ(formatText("File error at data line %d \n", 7), "File error at data line 7 \n");
    std::string big = formatText("%f", 1e300);
    EXPECT_EQ(big.size(), 301u + 7u);  // 301 integer digits, point, six decimals
    EXPECT_EQ(big.substr(big.size() - 7), ".000000");
}

}  // namespace
}  // namespace gridtint
