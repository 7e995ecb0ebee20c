// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a row loop on the machine's cores, each thread on its own band of
// rows, and returns when all are done. The bands write disjoint rows, so the
// output is the same as one thread's. It knows nothing of what a row holds.
#pragma once

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/cpu_count.h"

namespace gridtint {

namespace detail {
// Below this many cells per thread a thread costs more than it saves.
inline constexpr long long kCellsPerThread = 1 << 16;
inline constexpr int kMaxThreads = 8;
}  // namespace detail

// Calls work(firstRow, endRow) over bands covering [0, rows). Small jobs and
// machines with one core run on the calling thread; a band whose thread
// cannot be started runs on the calling thread instead.
template <class Work>
void forRowBands(int rows, long long cellsPerRow, const Work& work) {
    if (rows <= 0) return;
    long long cells = static_cast<long long>(rows) * cellsPerRow;
    long long threads = usableCores(detail::kMaxThreads);
    threads = std::min({threads, cells / detail::kCellsPerThread, static_cast<long long>(rows)});
    if (threads <= 1) {
        work(0, rows);
        return;
    }
    std::thread helpers[detail::kMaxThreads];
    int n = static_cast<int>(threads);
    int band = (rows + n - 1) / n;
    for (int t = 1; t < n; ++t) {
        int first = std::min(rows, t * band);
        int end = std::min(rows, first + band);
        try {
            helpers[t] = std::thread([&work, first, end] { work(first, end); });
        } catch (const std::system_error&) {
            work(first, end);
        }
    }
    work(0, std::min(rows, band));
    for (int t = 1; t < n; ++t)
        if (helpers[t].joinable()) helpers[t].join();
}

// Calls work(item) once for every item of [0, count), on the threads
// forRowBands would start for that many rows: each thread takes the next
// item not yet taken until none is left, so that items of unequal cost
// spread over the threads, and a thread slowed by others on a busy machine
// holds up only the item it has.
template <class Work>
void forEachTaken(int count, long long cellsPerItem, const Work& work) {
    std::atomic<int> next{0};
    forRowBands(count, cellsPerItem, [&](int, int) {
        for (int item = next.fetch_add(1, std::memory_order_relaxed); item < count;
             item = next.fetch_add(1, std::memory_order_relaxed))
            work(item);
    });
}

}  // namespace gridtint
