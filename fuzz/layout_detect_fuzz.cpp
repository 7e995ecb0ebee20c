// SPDX-License-Identifier: GPL-3.0-or-later
// The layout detection on arbitrary samples: whatever it finds must be a
// layout the settings can hold, the settings it writes must agree with the
// file it found them in (no disagreement line is left), and the survey of
// the file read with them must end in a result or a message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/layout_detect.h"
#include "data/reader.h"
#include "fuzz_file.h"
#include "platform/headless_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    const std::string_view sample(reinterpret_cast<const char*>(data), size);
    const DetectedLayout cut = detectLayout(sample, false);
    (void)describeLayout(cut);
    const std::string& path = fuzz::inputPath("detect");
    if (!fuzz::writeInput(path, data, size)) return 0;
    const DetectedLayout d = detectFileLayout(path);
    if (!d.found) return 0;
    if (d.columnCount < 3 || d.columnCount > kMaxRecordFields) __builtin_trap();
    for (int c : {d.xColumn, d.yColumn, d.zColumn})
        if (c < 1 || c > d.columnCount) __builtin_trap();
    if (d.xColumn == d.yColumn || d.xColumn == d.zColumn || d.yColumn == d.zColumn) __builtin_trap();

    auto s = std::make_unique<AppState>();
    s->dataFileName = path;
    applyDetectedLayout(d, *s);
    if (!recordLayoutProblem(*s).empty()) __builtin_trap();
    if (!layoutDisagreement(d, *s).empty()) __builtin_trap();
    HeadlessUi ui;
    if (surveyDataFile(*s, ui) == StageResult::Done && (s->gridNx < 1 || s->gridNy < 1)) __builtin_trap();
    return 0;
}
