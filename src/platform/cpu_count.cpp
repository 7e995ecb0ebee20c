// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cpu_count.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <cstdlib>
#endif

namespace gridtint {

namespace {

int machineCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

int usableCores() {
#if defined(__linux__)
    // The kernel refuses a mask smaller than its own (EINVAL), which a
    // machine with more than CPU_SETSIZE possible cores has: grow until
    // the call is accepted.
    for (int possible = CPU_SETSIZE; possible <= (1 << 16); possible *= 2) {
        cpu_set_t* set = CPU_ALLOC(possible);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(possible);
        CPU_ZERO_S(size, set);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return std::max(1, count);
    }
#endif
    return machineCores();
}

int usableCores(int limit) { return std::clamp(usableCores(), 1, std::max(1, limit)); }

}  // namespace gridtint
