// SPDX-License-Identifier: GPL-3.0-or-later
// The large-file samples on arbitrary file contents: the first two bytes
// choose the layout (fields per line, which of them are x, y and z, header
// lines, logarithm), the rest is the file. A true result must describe a
// coarse grid that its own vectors hold, with finite bounds.
#include <cmath>
#include <cstdint>
#include <memory>

#include "data/file_samples.h"
#include "fuzz_file.h"
#include "state/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    if (size < 2) return 0;
    const std::string& path = fuzz::inputPath("file_samples");
    if (!fuzz::writeInput(path, data + 2, size - 2)) return 0;
    auto s = std::make_unique<AppState>();
    s->dataFileName = path;
    s->columnCount = 3 + data[0] % 3;
    s->xColumn = 1 + (data[0] >> 2) % s->columnCount;
    s->yColumn = 1 + (data[0] >> 4) % s->columnCount;
    s->zColumn = 1 + data[1] % s->columnCount;
    s->headerLines = (data[1] >> 3) % 3;
    s->takeLog = (data[1] >> 5) & 1;
    FileSampleLimits limits;
    limits.maxNodes = 1 + (data[1] >> 6) * 7;
    limits.headBytes = 4096;
    // Time enough for any input of a fuzz run: the result must not hang on
    // the clock.
    limits.seconds = 60;
    FileSamples out;
    if (!sampleDataFile(*s, out, limits)) return 0;
    if (out.cols < 1 || out.rows < 1 || out.cols > limits.maxNodes || out.rows > limits.maxNodes ||
        out.z.size() != static_cast<std::size_t>(out.cols) * static_cast<std::size_t>(out.rows))
        __builtin_trap();
    if (out.gridNx < out.cols || out.gridNy < out.rows || out.sampled < 1 || out.sampled > out.cols * out.rows)
        __builtin_trap();
    if (!std::isfinite(out.zMin) || !std::isfinite(out.zMax) || out.zMin > out.zMax) __builtin_trap();
    for (double z : out.z)
        if (!std::isnan(z) && (z < out.zMin || z > out.zMax)) __builtin_trap();
    return 0;
}
