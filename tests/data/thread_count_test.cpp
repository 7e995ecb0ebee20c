#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include <vector>

#include "data/bulk_converter.h"
#include "platform/cpu_count.h"

namespace gridtint {
namespace {

// Runs on a thread of its own, so the masks it sets die with it and the
// test process keeps every core it had.
template <class Body>
void onThreadWithCores(const std::vector<int>& cores, Body body) {
    std::thread t([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        body();
    });
    t.join();
}

// The cores this process may run on now, in order.
std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

TEST(ThreadCount, CountsTheCoresOfTheAffinityMaskNotOfTheMachine) {
    const std::vector<int> allowed = allowedCores();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(usableCores(), static_cast<int>(allowed.size()));
    for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3), allowed.size()}) {
        if (n > allowed.size()) continue;
        const std::vector<int> some(allowed.end() - static_cast<long>(n), allowed.end());
        onThreadWithCores(some, [&] {
            EXPECT_EQ(usableCores(), static_cast<int>(n)) << n << " cores";
            EXPECT_EQ(usableCores(2), n < 2 ? 1 : 2) << n << " cores";
            EXPECT_EQ(usableCores(0), 1);
        });
    }
}

TEST(ThreadCount, ConvertersStartNoMoreThreadsThanTheProcessHasCores) {
    const std::vector<int> allowed = allowedCores();
    ASSERT_FALSE(allowed.empty());
    onThreadWithCores({allowed.back()}, [] {
        BulkConverter one(BulkOptions{}, 1 << 20);
        EXPECT_EQ(one.threads(), 1);
        // A count asked for explicitly is kept, as the tests that split
        // small files over many threads need.
        BulkOptions asked;
        asked.threads = 3;
        EXPECT_EQ(BulkConverter(asked, 1 << 20).threads(), 3);
    });
    if (allowed.size() >= 2)
        onThreadWithCores({allowed[0], allowed[1]}, [] { EXPECT_EQ(BulkConverter(BulkOptions{}, 1 << 20).threads(), 2); });
}

}  // namespace
}  // namespace gridtint
