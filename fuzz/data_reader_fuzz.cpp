// SPDX-License-Identifier: GPL-3.0-or-later
// The data reader on arbitrary file contents: the preview lines, the survey,
// then the load in file order and the binned load with its repair, as the
// Open command runs them. The first bytes choose the record layout and the
// repair settings, so that every path of the reader is reachable, and
// whether the rest is written as it is or compressed (gzip, bzip2, xz,
// zstd), whole or cut short, so that the decompressors run under the
// reader on streams that are whole, cut and (from the seeds) damaged.
#include <cstdint>
#include <memory>
#include <string>

#include "data/compression.h"
#include "data/grid_loader.h"
#include "data/reader.h"
#include "fuzz_file.h"
#include "platform/headless_ui.h"
#include "support/compress.h"

namespace {

constexpr std::size_t kSettingBytes = 4;

// A grid the survey derives from a few bytes may be as large as the int
// range allows; allocating it is the program's own behaviour and is tested
// elsewhere, so here the loads run only on grids that fit the fuzzer's
// memory limit.
constexpr long long kMaxFuzzCells = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    if (size < kSettingBytes) return 0;
    const std::string& path = fuzz::inputPath("data");
    const Compression kinds[] = {Compression::Gzip, Compression::Bzip2, Compression::Xz, Compression::Zstd};
    if (data[0] >> 7) {
        std::string bytes = testing::compressedBytes(
            kinds[(data[0] >> 5) & 3],
            std::string(reinterpret_cast<const char*>(data + kSettingBytes), size - kSettingBytes), true);
        // Cut short at a point the settings choose, or whole.
        if (const unsigned cut = (data[0] >> 3) & 3) bytes.resize(bytes.size() * cut / 4);
        if (!fuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return 0;
    } else if (!fuzz::writeInput(path, data + kSettingBytes, size - kSettingBytes)) {
        return 0;
    }

    auto s = std::make_unique<AppState>();
    s->dataFileName = path;
    s->columnCount = data[0] % 6;  // 0 is refused, like any count outside 1..255
    s->xColumn = 1 + data[1] % 4;
    s->yColumn = 1 + (data[1] >> 2) % 4;
    s->zColumn = 1 + (data[1] >> 4) % 4;
    s->headerLines = static_cast<int>(data[2] % 5) - 1;  // -1 .. 3
    s->takeLog = data[2] >> 7;
    s->repairMode = data[3] % 3;
    s->repairLoops = (data[3] >> 2) % 8;
    s->repairFn = s->repairMode == 0 ? RepairFn::FillFirstFound
                  : s->repairMode == 1 ? RepairFn::FillAverage
                                       : RepairFn::FillRandom;

    HeadlessUi ui;
    std::string first, second;
    readPreviewLines(*s, ui, first, second);
    if (surveyDataFile(*s, ui) == StageResult::Failed) return 0;
    if (s->gridNx < 1 || s->gridNy < 1) __builtin_trap();
    if (static_cast<long long>(s->gridNx) * s->gridNy > kMaxFuzzCells) return 0;

    // Both loads from the same survey, as the user may pick either.
    const int gridNx = s->gridNx, gridNy = s->gridNy;
    if (loadGridOrdered(*s, ui) == StageResult::Done && !(s->dataGrid.rows() == gridNy && s->dataGrid.cols() == gridNx))
        __builtin_trap();
    s->gridNx = gridNx;
    s->gridNy = gridNy;
    if (loadGridBinned(*s, ui) == StageResult::Done && countEmptyCells(*s) != 0) __builtin_trap();
    return 0;
}
