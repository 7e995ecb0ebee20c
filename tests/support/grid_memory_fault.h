// SPDX-License-Identifier: GPL-3.0-or-later
// Running out of memory on demand for the grids, for the failure paths that
// sizes a dialog accepts never reach on a test machine. A test program that
// uses it lists grid_memory_fault.cpp among its sources: that unit takes the
// place of the program's own grid allocator at link time.
#pragma once

namespace gridtint {

// The next grid allocation fails as if memory had run out, with the
// failure's usual outcome; later ones succeed again. Only an allocation
// that happens counts: an ensure operation whose size is unchanged, or a
// grid of no cells, allocates nothing.
void failNextGridAllocation();

}  // namespace gridtint
