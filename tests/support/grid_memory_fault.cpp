// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/grid_memory_fault.h"

#include "state/grid.h"

namespace gridtint {

namespace {

// One flag links the two functions: once set, it makes the next allocateGridCells return null and
// is cleared there.
bool failNext = false;

}  // namespace

void failNextGridAllocation() { failNext = true; }

void* allocateGridCells(std::size_t bytes) noexcept {
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    return allocateLarge(bytes);
}

}  // namespace gridtint
