// The configuration file: seven lines of numbers holding 32 fields of the
// state record (file settings, map, colors, ticks, labels, scale), and an
// eighth line with the color scale settings beyond them: scaleMode,
// useCentre, colorCentre, autoRangePercent, noDataColor, then contourCount
// and contourColor when the contours are not at their start. A reader that
// knows seven lines stops before the eighth, and one that knows five values
// of the eighth reads a file whose contours are at their start.
//
// Nothing here validates values: whatever the file holds lands in the fields,
// and the stages that use a field guard against values they cannot handle.
#pragma once

#include "platform/ui.h"
#include "state/app_state.h"
#include "state/stage_result.h"

namespace gridtint {

// Reads the file named by configFileName, line by line, with scanf rules
// (any white space separates numbers; line breaks are not enforced). Each
// line's values are stored as soon as the line is complete; the first short
// line ends the read and keeps what came before. Done when all seven lines
// were read, Failed when the file cannot be opened or is short; it shows
// nothing, as its callers word the failure differently. An integer beyond
// the int range reads as INT_MAX or INT_MIN.
[[nodiscard]] StageResult readConfig(AppState& s);
// The same, telling whether an eighth line was there but malformed: five
// numbers, scaleMode 0 to 2, useCentre 0 or 1, a finite colorCentre,
// autoRangePercent 0 to 49 and noDataColor 0 to 0xFFFFFF, optionally
// followed by contourCount 0 or more and contourColor 0 to 0xFFFFFF, and
// nothing else on the line. After seven whole lines the seven settings take
// the eighth line's values (contours left out: their start values), or
// their start values when it is absent or malformed.
[[nodiscard]] StageResult readConfig(AppState& s, bool* scaleLineBad);

// Shown by the callers of readConfig when the eighth line is malformed.
inline constexpr const char* kScaleLineMalformed =
    "Configuration: the color scale line (line 8) is malformed\n\n"
    "Scale mode, centre, percentile, no-data color and contours keep their start values";

// Writes the lines to configFileName. The new text goes to a temporary
// file beside it that is renamed over the old one, so a failed save leaves
// the old file whole. Done on success, Failed when the file could not be
// written (shown by the caller).
[[nodiscard]] StageResult writeConfig(const AppState& s);

// The text that writeConfig writes: the seven lines, and the eighth when
// one of its settings is not at its start value.
std::string formatConfig(const AppState& s);

// Runs once after the main window is shown: seeds the generator, names the
// palette file, selects the start strategies, reads the configuration file
// and shows its two warnings (missing file, palette mode) in that order.
void startUp(AppState& s, Ui& ui);

}  // namespace gridtint
