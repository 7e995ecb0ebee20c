// SPDX-License-Identifier: GPL-3.0-or-later
// The palette reader on arbitrary file contents.
#include <cstdint>
#include <memory>

#include "fuzz_file.h"
#include "mapping/palette.h"
#include "platform/headless_ui.h"

// Each input is written to the process's palette file and loaded into a fresh AppState, and the
// run traps when the entry count left behind does not fit the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    const std::string& path = fuzz::inputPath("palette");
    if (!fuzz::writeInput(path, data, size)) return 0;
    auto s = std::make_unique<AppState>();
    s->paletteFileName = path;
    HeadlessUi ui;
    const StageResult result = loadPalette(*s, ui);
    if (s->paletteCount < 0 || s->paletteCount > kPaletteMaxEntries) __builtin_trap();
    // A failed load must leave no entries, so a partly read palette traps here; a count of 0 after
    // any other result passes.
    if (result == StageResult::Failed && s->paletteCount != 0) __builtin_trap();
    return 0;
}
