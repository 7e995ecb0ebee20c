// SPDX-License-Identifier: GPL-3.0-or-later
// The separated-line reader on arbitrary file contents: the first bytes
// choose the separator, the decimal comma, the field count and the x, y and
// z fields, the header lines and a declared no-data value; the rest is the
// file. The numbers a stream hands out must not depend on where its blocks
// end, and the survey and the ordered load must end in a result or a
// message, never a crash or a hang.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data_stream.h"
#include "data/grid_loader.h"
#include "data/reader.h"
#include "fuzz_file.h"
#include "platform/headless_ui.h"

namespace {

constexpr std::size_t kSettingBytes = 3;
constexpr long long kMaxFuzzCells = 1 << 16;

// Every number the stream hands out from the first record on, with the
// reading's end: -1 at the end of the file, 0 where a read fails.
// inPlace: lines of plain numbers may be read where they stand.
std::vector<double> numbersOf(const gridtint::AppState& s, std::size_t block, bool inPlace, int& last) {
    using namespace gridtint;
    std::vector<double> out;
    DataStream in(block);
    if (!in.open(s.dataFileName)) {
        last = -2;
        return out;
    }
    FieldLayout layout = fieldLayoutOf(s);
    layout.linesInPlace = inPlace;
    in.splitFields(layout);
    in.setRecordWidth(recordWidth(s));
    if (s.headerLines > 0) skipHeader(s, in);
    for (;;) {
        double v = 0;
        last = in.readDouble(v);
        if (last != 1) break;
        out.push_back(v);
    }
    return out;
}

bool sameNumbers(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0 && !(std::isnan(a[k]) && std::isnan(b[k]))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    if (size < kSettingBytes) return 0;
    const std::string& path = fuzz::inputPath("separated");
    if (!fuzz::writeInput(path, data + kSettingBytes, size - kSettingBytes)) return 0;

    auto s = std::make_unique<AppState>();
    s->dataFileName = path;
    s->fieldSeparator = 1 + data[0] % 4;
    s->decimalComma = s->fieldSeparator != kSeparatorComma && (data[0] >> 2) & 1;
    s->useNoData = (data[0] >> 3) & 1;
    s->noDataValue = (data[0] >> 4) & 1 ? -9999 : 0;
    s->columnCount = 1 + data[1] % 6;
    s->xColumn = 1 + (data[1] >> 3) % s->columnCount;
    s->yColumn = 1 + data[2] % s->columnCount;
    s->zColumn = 1 + (data[2] >> 3) % s->columnCount;
    s->headerLines = (data[2] >> 6) % 3;
    if ((data[0] >> 5) & 1) {
        // x, y and z the three fields of each line: the lines of plain
        // numbers are read where they stand.
        s->columnCount = 3;
        s->xColumn = 1;
        s->yColumn = 2;
        s->zColumn = 3;
        s->useNoData = 0;
    }

    // Where blocks end, and whether plain lines are read where they stand
    // or through the splitter, changes nothing.
    int lastSmall = 0, lastLarge = 0, lastSplit = 0;
    const std::vector<double> small = numbersOf(*s, 1 + data[0] % 13, true, lastSmall);
    const std::vector<double> large = numbersOf(*s, DataStream::kDefaultBlock, true, lastLarge);
    const std::vector<double> split = numbersOf(*s, DataStream::kDefaultBlock, false, lastSplit);
    if (!sameNumbers(small, large) || lastSmall != lastLarge) __builtin_trap();
    if (!sameNumbers(split, large) || lastSplit != lastLarge) __builtin_trap();
    // Three numbers a record: x, y and z of each line.
    if (lastLarge == -1 && large.size() % 3 != 0) __builtin_trap();

    HeadlessUi ui;
    if (surveyDataFile(*s, ui) == StageResult::Failed) return 0;
    if (s->gridNx < 1 || s->gridNy < 1) __builtin_trap();
    if (static_cast<long long>(s->gridNx) * s->gridNy > kMaxFuzzCells) return 0;
    (void)loadGridOrdered(*s, ui);
    return 0;
}
