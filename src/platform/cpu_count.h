// SPDX-License-Identifier: GPL-3.0-or-later
// How many cores this process may run on. Thread counts come from here, not
// from std::thread::hardware_concurrency(), which counts the machine's cores
// and ignores the process's affinity mask (taskset, cgroup cpusets of
// containers and CI runners): ten threads on one allowed core only take
// turns and pay for every switch.
#pragma once

namespace gridtint {

// The cores in the calling thread's affinity mask; where the mask cannot be
// read, the machine's core count; never less than 1.
int usableCores();

// usableCores(), but at most `limit` (and at least 1).
int usableCores(int limit);

}  // namespace gridtint
