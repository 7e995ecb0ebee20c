// SPDX-License-Identifier: GPL-3.0-or-later
// The one place grids get their memory; alone in its unit so that a test
// program can put a failing allocator in its place at link time.
#include "state/grid.h"

namespace gridtint {

void* allocateGridCells(std::size_t bytes) noexcept { return allocateLarge(bytes); }

}  // namespace gridtint
