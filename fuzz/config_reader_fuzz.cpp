// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration reader on arbitrary file contents, then the palette
// check of the start-up that follows every read.
#include <cstdint>
#include <memory>

#include "fuzz_file.h"
#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "state/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    const std::string& path = fuzz::inputPath("config");
    if (!fuzz::writeInput(path, data, size)) return 0;
    auto s = std::make_unique<AppState>();
    s->configFileName = path;
    if (readConfig(*s) == StageResult::Done) {
        // What was read must write back and read again to the same text.
        std::string text = formatConfig(*s);
        if (!fuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return 0;
        auto again = std::make_unique<AppState>();
        again->configFileName = path;
        if (readConfig(*again) != StageResult::Done || formatConfig(*again) != text) __builtin_trap();
    }
    auto started = std::make_unique<AppState>();
    started->configFileName = path;
    HeadlessUi ui;
    startUp(*started, ui);
    return 0;
}
