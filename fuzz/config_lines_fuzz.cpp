// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file's later lines on arbitrary text after seven whole
// lines: every kept setting ends within its range, and what was read writes
// back and reads again to the same settings, with nothing skipped.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_file.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "state/config.h"
#include "state/state_fields.h"

namespace {

bool inRange(const gridtint::AppState& s, const gridtint::StateField& f) {
    using gridtint::FieldType;
    switch (f.type) {
        case FieldType::Int: return gridtint::fieldAccepts(f, s.*f.intField);
        case FieldType::Double: return gridtint::fieldAccepts(f, s.*f.doubleField);
        case FieldType::ColorWord: return gridtint::fieldAccepts(f, s.*f.colorField);
        default: return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    const std::string& path = fuzz::inputPath("config_lines");
    // An input that starts with '@' and eight bytes gives the color range
    // those bits as a double, written with "%f" as the seven lines are, so
    // that exact-value lines can meet a line 3 of any value.
    std::string range = "10.000000 0.000000";
    if (size >= 9 && data[0] == '@') {
        double v = 0;
        std::memcpy(&v, data + 1, sizeof v);
        range = formatText("%f %f", v, -v);
        data += 9, size -= 9;
    }
    std::string text = "4 1 2 3 1\n512 512 400 50 0 0\n" + range + "\n255 128 3 0 0 1.000000\n"
                       "5 5 15 15\n10 15 50 5\n250 30 5 2\n";
    text.append(reinterpret_cast<const char*>(data), size);
    if (!fuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return 0;
    auto s = std::make_unique<AppState>();
    s->configFileName = path;
    ConfigNotes notes;
    if (readConfig(*s, &notes) != StageResult::Done) __builtin_trap();
    HeadlessUi ui;
    showConfigNotes(ui, notes);
    for (const StateField& f : stateFields())
        if (f.kept && !inRange(*s, f)) __builtin_trap();

    const std::string written = formatConfig(*s);
    if (!fuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(written.data()), written.size())) return 0;
    auto again = std::make_unique<AppState>();
    again->configFileName = path;
    ConfigNotes second;
    if (readConfig(*again, &second) != StageResult::Done || second.scaleLineBad || !second.skipped.empty())
        __builtin_trap();
    for (const StateField& f : stateFields())
        if ((f.kept || f.configLine != 0) && !sameFieldValue(*s, *again, f)) __builtin_trap();
    if (formatConfig(*again) != written) __builtin_trap();
    return 0;
}
