// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file: seven lines of numbers holding 32 fields of the
// state record (file settings, map, colors, ticks, labels, scale), as the
// settings' declaration places them (state/settings.h), then a
// "name = value" line for each later setting that is not at its start
// value, and for a double of the seven lines whose six decimals do not hold
// it, its exact value. The named lines may stand in any order; blank lines
// and lines starting with # are passed over. A reader that knows seven
// lines stops before them.
//
// Files of earlier versions have an eighth line of numbers in place of
// some named lines: scaleMode, useCentre, colorCentre, autoRangePercent,
// noDataColor, then contourCount and contourColor when the contours were
// not at their start. It is still read.
//
// The seven lines are not validated: whatever the file holds lands in the
// fields, and the stages that use a field guard against values they cannot
// handle. The eighth line and the named lines are held to each field's
// range in the declaration.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// What readConfig passed over after the seven lines: a malformed eighth
// line, and each named line it could not use, once per name, as the line's
// beginning and the reason.
struct ConfigNotes {
    bool scaleLineBad = false;
    std::vector<std::pair<std::string, std::string>> skipped;
};

// Reads the file named by configFileName, line by line, with scanf rules
// (any white space separates numbers; line breaks are not enforced). Each
// line's values are stored as soon as the line is complete; the first short
// line ends the read and keeps what came before. Done when all seven lines
// were read, Failed when the file cannot be opened or is short; it shows
// nothing, as its callers word the failure differently. An integer beyond
// the int range reads as INT_MAX or INT_MIN.
//
// After seven whole lines every kept setting takes its start value, then
// the value of its line: an old eighth line's seven settings all together
// (its five numbers, scaleMode 0 to 2, useCentre 0 or 1, a finite
// colorCentre, autoRangePercent 0 to 49 and noDataColor 0 to 0xFFFFFF,
// optionally followed by contourCount 0 or more and contourColor 0 to
// 0xFFFFFF, and nothing else on the line), each named line alone. A line
// that cannot be used leaves its settings at their start values and the
// others as they read; notes, when given, tells which. The exact value of a
// double of the seven lines is taken only while its line still gives the
// same six decimals; a line edited since keeps what it says.
[[nodiscard]] StageResult readConfig(AppState& s);
[[nodiscard]] StageResult readConfig(AppState& s, ConfigNotes* notes);

// Shown by the callers of readConfig when the eighth line is malformed.
inline constexpr const char* kScaleLineMalformed =
    "Configuration: the color scale line (line 8) is malformed\n\n"
    "Scale mode, centre, percentile, no-data color and contours keep their start values";

// Shows what readConfig passed over: kScaleLineMalformed for the eighth
// line, then one message naming every skipped named line; nothing when
// the file read cleanly.
void showConfigNotes(Ui& ui, const ConfigNotes& notes);

// Writes the lines to configFileName. The new text goes to a temporary
// file beside it that is renamed over the old one, so a failed save leaves
// the old file whole. Done on success, Failed when the file could not be
// written (shown by the caller).
[[nodiscard]] StageResult writeConfig(const AppState& s);

// The text that writeConfig writes: the seven lines with the design's
// printf formats ("%d", and "%f" for the color range and balance), then a
// named line for each later setting that is not at its start value and for
// each double of the seven lines that "%f" does not hold exactly. Every
// double reads back bit for bit.
std::string formatConfig(const AppState& s);

// Where a desktop user keeps the configuration:
// $XDG_CONFIG_HOME/gridtint/default.gcnf, else
// $HOME/.config/gridtint/default.gcnf; empty when neither variable gives an
// absolute folder.
std::string userConfigPath();

// Runs once after the main window is shown: seeds the generator, names the
// palette file, selects the start strategies, reads the configuration file
// and shows its two warnings (missing file, palette mode) in that order.
// When the file is the current folder's default.gcnf and that does not
// exist, the user's file (userConfigPath) is read in its place and becomes
// the configuration file, unless userConfig is false (a file named on the
// command line).
void startUp(AppState& s, Ui& ui, bool userConfig = true);

// The window's next step after startUp: when neither the current folder's
// default.gcnf nor the user's file exists, asks whether to write one with
// the start values at userConfigPath() (its folders made as needed). Yes
// writes it and makes it the configuration file; a failed write is
// reported and changes nothing. True when a file was written.
bool offerUserConfig(AppState& s, Ui& ui);

}  // namespace gridtint
