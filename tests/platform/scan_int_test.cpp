// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/scan_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace gridtint {
namespace {

// Compares scanInt with fscanf's %d by running both over the same in-memory texts. Each conversion
// becomes a Step, and readAll also returns the characters left unread, so the readers must agree
// on where they stop as well as on the numbers. Numbers beyond the int range have a test of their
// own with written-out results.
struct Step {
    int result;
    int value;
};

// Reads text with read until it stops converting; the results, the values
// and what is left of the stream afterwards.
template <class Read>
std::pair<std::vector<Step>, std::string> readAll(const std::string& text, Read read) {
    // fmemopen wants a writable pointer and reads from this copy, so the copy has to live until
    // fclose.
    std::string buffer = text;
    std::FILE* f = fmemopen(buffer.data(), buffer.size(), "r");
    std::vector<Step> steps;
    for (;;) {
        int v = -7;
        int r = read(f, v);
        // After a failed conversion the value counts as -7 whatever the reader left in v, so only
        // its result is compared.
        steps.push_back({r, r == 1 ? v : -7});
        if (r != 1) break;
    }
    std::string rest;
    for (int c; (c = std::fgetc(f)) != EOF;) rest += static_cast<char>(c);
    std::fclose(f);
    return {steps, rest};
}

bool operator==(const Step& a, const Step& b) { return a.result == b.result && a.value == b.value; }

TEST(ScanInt, ReadsWhatPercentDReadsWithinTheRange) {
    const std::vector<std::string> texts = {
        "", "   ", "1 2 3\n", " \t\r\n-12\n+7 0 -0", "12abc", "12.5 3", "- 5", "-x", "+", "-",
        "2147483647 -2147483648\n", "007 -08", "1,2", "0x1F", "\x01 5",
        // NUL bytes inside the text: built with their length, as a literal
        // would end the string at the first one.
        std::string("5\0 6", 4), std::string("\0 7", 3), std::string("-\0", 2), std::string("12\0" "3", 4),
    };
    // The last text is split into two literals because "\03" would be one octal escape and make it
    // three characters long.
    EXPECT_EQ(texts.back().size(), 4u);
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        auto ours = readAll(text, [](std::FILE* f, int& v) { return scanInt(f, v); });
        auto theirs = readAll(text, [](std::FILE* f, int& v) { return std::fscanf(f, "%d", &v); });
        EXPECT_EQ(ours.first, theirs.first);
        EXPECT_EQ(ours.second, theirs.second);
    }
}

TEST(ScanInt, NumbersBeyondTheRangeSaturate) {
    // The expected values are written out because C leaves %d undefined for a number that does not
    // fit.
    const std::vector<std::pair<std::string, int>> cases = {
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"99999999999999999999999999999999", INT_MAX},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"+000000000000000000000000042", 42},
    };
    for (const auto& [text, want] : cases) {
        // The appended 5 shows that every digit of a long number was consumed: leftover digits
        // would turn up as the second step.
        auto ours = readAll(text + " 5", [](std::FILE* f, int& v) { return scanInt(f, v); });
        // The number, the 5 and the failure at the end make three steps. The check is fatal
        // because the lines below index into them.
        ASSERT_EQ(ours.first.size(), 3u) << text;
        EXPECT_EQ(ours.first[0], (Step{1, want})) << text;
        EXPECT_EQ(ours.first[1], (Step{1, 5})) << text;
    }
}

}  // namespace
}  // namespace gridtint
