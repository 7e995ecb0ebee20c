// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings, grouped by the stage that reads them, each group a
// plain struct with its start values. Every setting is declared once, in the
// lists below; the structs' members, the state-field table (--set, --state,
// the configuration file's lines), the renderer's --help and the README's
// table of settings are all made from them, so a setting cannot be in one
// without being in the others.
//
// One entry: F(type, name, start, lowest, highest, traits, help)
//   type     int, double, Color or std::string
//   lowest, highest   the values --set and the configuration file's named
//            lines accept (kNoLimit for none); an int also a whole number
//   traits   kMustBeFinite (no nan or inf), kNamedLine (kept by the
//            configuration file as a "name = value" line), onConfigLine(n)
//            (kept on line n of the seven; a line's fields are declared
//            in its order), kProgramSets (found by the
//            program; --set cannot set it), kLoadReads (the grid load
//            reads it: undoing a change of it reads the file again),
//            kFollowsTheData (where the view looks, which file is open:
//            not a setting that undo brings back); 0 for none of them
//   help     one sentence, for --help and the README
#pragma once

#include <climits>
#include <cfloat>
#include <limits>
#include <string>

#include "platform/color.h"

namespace gridtint {

// Turns lists of settings into one struct per group and joins the structs by inheritance into
// Settings. Each entry carries type, name, start value, bounds, traits and help; the expansion
// here uses the first three, while the field table in state_fields.cpp expands the same lists for
// the rest. The traits word keeps flags in its low bits and a configuration line number above
// them, so an entry joins both with |. An infinite bound stands for no bound: v >= -kNoLimit holds
// for every double but nan, so range checks need no special case for an open end.
inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Acted on for double settings: fieldAccepts and fieldWants look at it in their Double case alone.
// It is needed even where the bounds are finite. For shadeAzimuth the range 0 to 360 already turns
// infinity away, but fieldAccepts decides about nan before it looks at the range, so without this
// bit nan would be taken. For noDataValue, whose bounds are open, the bit keeps out both nan and
// infinity, which strtod reads from the texts "nan" and "inf". A double entry without the bit,
// such as colorZmax, takes them.
inline constexpr unsigned kMustBeFinite = 1u << 0;
// Becomes StateField::kept. No entry below joins it with onConfigLine, so a setting has one place
// in the configuration file or none; keptWhere tests the line number first and would report just
// that if an entry had both. It combines freely with the other flags: gridMethod has kNamedLine |
// kLoadReads, which is 2 + 8 = 10, and the line number read from 10 is 0. An entry with neither
// this bit nor a line number, such as autoProcess or rgbSet, is listed by settingsMarkdown as "not
// kept".
inline constexpr unsigned kNamedLine = 1u << 1;
// Stored inverted, as StateField::settable = false. setStateField then refuses the field before it
// looks at the text, copyNamedFields leaves it out when asked for settable fields, and
// settingsMarkdown prints "set by the program" in place of a range. xDescending and yDescending
// carry it. They are ordinary int members in every other way: they have a start value, take part
// in the group's comparison, are listed by stateJson and go back to their start in resetField,
// which does not ask whether a field is settable.
inline constexpr unsigned kProgramSets = 1u << 2;
// Becomes StateField::readByLoad. Entries of the source and grid groups carry it, and none of the
// view, color, overlay or axes groups do. Within those two groups the entries without it are
// autoProcess, showOrigin, the two file names and the two the program sets. When the grid load
// starts to depend on another setting, that entry needs this bit as well: an undo that changed the
// setting without a new read would leave a grid made with the other value. The bit has no effect
// on which values are accepted or where they are kept.
inline constexpr unsigned kLoadReads = 1u << 3;
inline constexpr unsigned kFollowsTheData = 1u << 4;
// Lines 1 to 7 of the configuration file, in bits 8 to 11.
constexpr unsigned onConfigLine(int line) { return static_cast<unsigned>(line) << 8; }
constexpr int configLineOf(unsigned traits) { return static_cast<int>((traits >> 8) & 0xFu); }

// How the data file is read: its fields and their layout.
#define GRIDTINT_SOURCE_SETTINGS(F)                                                                                  \
    F(int, columnCount, 4, -kNoLimit, kNoLimit, onConfigLine(1) | kLoadReads, "Numeric fields on every data line.")  \
    F(int, xColumn, 1, -kNoLimit, kNoLimit, onConfigLine(1) | kLoadReads, "The field read as x, counted from 1.")    \
    F(int, yColumn, 2, -kNoLimit, kNoLimit, onConfigLine(1) | kLoadReads, "The field read as y, counted from 1.")    \
    F(int, zColumn, 3, -kNoLimit, kNoLimit, onConfigLine(1) | kLoadReads, "The field read as z, counted from 1.")    \
    F(int, headerLines, 1, -kNoLimit, kNoLimit, onConfigLine(1) | kLoadReads,                                        \
      "Text lines skipped at the top of the data file.")                                                             \
    F(int, autoProcess, 1, -kNoLimit, kNoLimit, 0,                                                                   \
      "1: after OK in a dialog, run the stages after it (map, image) without asking.")                               \
    F(int, fieldSeparator, 0, 0, 4, kNamedLine | kLoadReads,                                                         \
      "How fields are told apart: 0 the white space of the numbers, records across lines; 1 comma, 2 semicolon, "    \
      "3 tab, 4 blanks, one record a line.")                                                                         \
    F(int, decimalComma, 0, 0, 1, kNamedLine | kLoadReads,                                                           \
      "1: numbers have a decimal comma (not with fieldSeparator 0).")                                                \
    F(int, useNoData, 0, 0, 1, kNamedLine | kLoadReads, "1: a z equal to noDataValue is missing.")                   \
    F(double, noDataValue, -9999.0, -kNoLimit, kNoLimit, kMustBeFinite | kNamedLine | kLoadReads,                    \
      "The z that stands for a missing value when useNoData is 1.")                                                  \
    F(int, detectLayout, 0, 0, 1, kNamedLine | kLoadReads,                                                           \
      "1: every Open fills the data file settings from the file's layout.")                                          \
    F(int, proposeGrid, 0, 0, 1, kLoadReads,                                                                         \
      "1: records that form no grid get a grid size proposed from their count and extent.")                          \
    F(int, fillLastRow, 0, 0, 1, kLoadReads,                                                                         \
      "1: a last row the file holds in part counts as a row whose missing nodes are holes.")                         \
    F(std::string, dataFileName, "test3col.dat", -kNoLimit, kNoLimit, kFollowsTheData, "The data file.")             \
    F(std::string, configFileName, "default.gcnf", -kNoLimit, kNoLimit, kFollowsTheData,                             \
      "The configuration file that Load config and Save config use.")

// The grid: what the survey found (shown and editable in the Data dialog),
// and how the grid is loaded, repaired or gridded.
#define GRIDTINT_GRID_SETTINGS(F)                                                                                    \
    F(int, dataCount, 0, -kNoLimit, kNoLimit, kLoadReads, "Records the survey counted.")                             \
    F(double, xMin, 0, -kNoLimit, kNoLimit, kLoadReads, "Least x of the data.")                                      \
    F(double, xMax, 0, -kNoLimit, kNoLimit, kLoadReads, "Greatest x of the data.")                                   \
    F(double, yMin, 0, -kNoLimit, kNoLimit, kLoadReads, "Least y of the data.")                                      \
    F(double, yMax, 0, -kNoLimit, kNoLimit, kLoadReads, "Greatest y of the data.")                                   \
    F(double, zMin, 0, -kNoLimit, kNoLimit, kLoadReads,                                                              \
      "Least z of the data (after the logarithm when takeLog is 1).")                                                \
    F(double, zMax, 0, -kNoLimit, kNoLimit, kLoadReads,                                                              \
      "Greatest z of the data (after the logarithm when takeLog is 1).")                                             \
    F(double, dx, 0, -kNoLimit, kNoLimit, kLoadReads, "Grid step in x.")                                             \
    F(double, dy, 0, -kNoLimit, kNoLimit, kLoadReads, "Grid step in y.")                                             \
    F(int, gridNx, 0, -kNoLimit, kNoLimit, kLoadReads, "Grid columns (x).")                                          \
    F(int, gridNy, 0, -kNoLimit, kNoLimit, kLoadReads, "Grid rows (y).")                                             \
    F(int, xFirst, 0, -kNoLimit, kNoLimit, kLoadReads, "1: x varies fastest along the file.")                        \
    F(int, xDescending, 0, -kNoLimit, kNoLimit, kProgramSets, "1: x decreases along the file, as the survey found.") \
    F(int, yDescending, 0, -kNoLimit, kNoLimit, kProgramSets, "1: y decreases along the file, as the survey found.") \
    F(int, takeLog, 0, -kNoLimit, kNoLimit, kLoadReads, "1: every z read is replaced by log10(|z| + 1e-16).")        \
    F(int, useRepair, 0, -kNoLimit, kNoLimit, kLoadReads,                                                            \
      "1: load by nearest-cell placement and repair the empty cells, instead of in file order.")                     \
    F(int, repairMode, 0, -kNoLimit, kNoLimit, kLoadReads,                                                           \
      "How an empty cell is filled: 0 first found, 1 average, 2 random.")                                            \
    F(int, repairLoops, 32, -kNoLimit, kNoLimit, kLoadReads, "Bound on the repair's passes.")                        \
    F(int, gridMethod, 0, 0, 2, kNamedLine | kLoadReads,                                                             \
      "How scattered points become the grid: 0 binned, 1 linear on their triangulation, 2 natural neighbour.")       \
    F(double, gapDistance, 0, 0, DBL_MAX, kMustBeFinite | kNamedLine | kLoadReads,                                   \
      "Above 0: nodes farther than it from every point are left without data.")                                      \
    F(int, showOrigin, 0, 0, 1, kNamedLine,                                                                          \
      "1: the point box and readout of a binned grid say where a value came from.")

// The map: its size and place, how it samples the grid, and the part of the
// data it shows.
#define GRIDTINT_VIEW_SETTINGS(F)                                                                                    \
    F(int, mapWidth, 512, -kNoLimit, kNoLimit, onConfigLine(2), "Map columns, one screen pixel each.")               \
    F(int, mapHeight, 512, -kNoLimit, kNoLimit, onConfigLine(2), "Map rows, one screen pixel each.")                 \
    F(int, mapLeft, 400, -kNoLimit, kNoLimit, onConfigLine(2), "The view's x of the map's left edge.")               \
    F(int, mapTop, 50, -kNoLimit, kNoLimit, onConfigLine(2), "The view's y of the map's top edge.")                  \
    F(int, smoothing, 0, -kNoLimit, kNoLimit, onConfigLine(2),                                                       \
      "1: sample the grid by weighted average instead of the nearest node.")                                         \
    F(int, invertLevels, 0, -kNoLimit, kNoLimit, onConfigLine(2), "1: reverse the order of the color levels.")       \
    F(double, viewX1, 0, -kNoLimit, kNoLimit, kFollowsTheData,                                                       \
      "Left end of the data rectangle shown; every load resets it.")                                                 \
    F(double, viewX2, 0, -kNoLimit, kNoLimit, kFollowsTheData, "Right end of the data rectangle shown.")             \
    F(double, viewY1, 0, -kNoLimit, kNoLimit, kFollowsTheData, "Lower end of the data rectangle shown.")             \
    F(double, viewY2, 0, -kNoLimit, kNoLimit, kFollowsTheData, "Upper end of the data rectangle shown.")             \
    F(int, equalScale, 0, 0, 2, kNamedLine,                                                                          \
      "Equal scale on both axes: 0 off, 1 on, 2 on with x times the cosine of the mean latitude.")

// How map values become colors, and the color range and scale.
#define GRIDTINT_COLOR_SETTINGS(F)                                                                                   \
    F(int, colorLevels, 255, -kNoLimit, kNoLimit, onConfigLine(4), "Color levels in modes 1 to 3.")                  \
    F(int, bwThreshold, 128, -kNoLimit, kNoLimit, onConfigLine(4), "First level painted white in mode 1.")           \
    F(int, displayMode, 3, -kNoLimit, kNoLimit, onConfigLine(4), "0 palette, 1 black and white, 2 gray, 3 RGB.")     \
    F(int, rgbOrder, 0, -kNoLimit, kNoLimit, onConfigLine(4),                                                        \
      "Channel order in mode 3: 0 rgb, 1 rbg, 2 grb, 3 gbr, 4 bgr, 5 brg.")                                          \
    F(int, rgbSlope, 0, -kNoLimit, kNoLimit, onConfigLine(4), "Ramp shape of mode 3, set 1: 0, 1 or 2.")             \
    F(double, colorBalance, 1.0, -kNoLimit, kNoLimit, onConfigLine(4),                                               \
      "Exponent applied to the normalised value (1: linear).")                                                       \
    F(int, rgbSet, 1, -kNoLimit, kNoLimit, 0, "Color set of mode 3: 1 ramp, 2 four bands.")                          \
    F(int, autoColorRange, 1, -kNoLimit, kNoLimit, 0,                                                                \
      "1: the Data dialog's OK takes the color range from the z range.")                                             \
    F(double, colorZmax, 10.0, -kNoLimit, kNoLimit, onConfigLine(3), "The value of the highest color level.")        \
    F(double, colorZmin, 0.0, -kNoLimit, kNoLimit, onConfigLine(3), "The value of the lowest color level.")          \
    F(double, maskValue, 31.0, -kNoLimit, kNoLimit, 0, "A map value painted maskColor (within 1e-8).")               \
    F(Color, maskColor, 0xFFFFFF, -kNoLimit, kNoLimit, 0, "The color of maskValue.")                                 \
    F(Color, noDataColor, 0xFFFFFF, -kNoLimit, kNoLimit, kNamedLine, "The color of a missing value.")                \
    F(int, scaleMode, 0, 0, 2, kNamedLine, "Color scale: 0 linear, 1 logarithmic, 2 equalized.")                     \
    F(int, useCentre, 0, 0, 1, kNamedLine, "1: a diverging scale centred on colorCentre.")                           \
    F(double, colorCentre, 0.0, -kNoLimit, kNoLimit, kMustBeFinite | kNamedLine, "The centre of a diverging scale.") \
    F(int, autoRangePercent, 0, 0, 49, kNamedLine,                                                                   \
      "The automatic color range's percentile at each end (0: least and greatest).")                                 \
    F(int, autoRangeKind, 0, 0, 2, kNamedLine,                                                                       \
      "Automatic range without a percentile: 0 the z range narrowed by a tenth at each end, 1 the whole z range, "   \
      "2 ask for the percentile.")                                                                                   \
    F(std::string, paletteFileName, "", -kNoLimit, kNoLimit, 0, "The palette file of display mode 0.")

// What is drawn over the map: contours, shaded relief, the marks of values
// beyond the color range and the capture points.
#define GRIDTINT_OVERLAY_SETTINGS(F)                                                                                 \
    F(int, contourCount, 0, 0, INT_MAX, kNamedLine, "Contour levels over the map (0: none).")                        \
    F(Color, contourColor, 0x000000, -kNoLimit, kNoLimit, kNamedLine, "The color of the contour lines.")             \
    F(int, shading, 0, 0, 1, kNamedLine, "1: shaded relief of the data blended into the map.")                       \
    F(int, shadeMethod, 0, 0, 1, kNamedLine, "The relief's slopes: 0 Horn's, 1 Zevenbergen and Thorne's.")           \
    F(double, shadeAzimuth, 315, 0, 360, kMustBeFinite | kNamedLine,                                                 \
      "The light's direction, degrees clockwise from north.")                                                        \
    F(double, shadeAltitude, 45, 0, 90, kMustBeFinite | kNamedLine,                                                  \
      "The light's height above the horizon, degrees.")                                                              \
    F(double, shadeZFactor, 1, 0.001, 1000000, kMustBeFinite | kNamedLine, "Vertical exaggeration of the relief.")   \
    F(double, shadeScale, 1, 0.001, 1000000000, kMustBeFinite | kNamedLine,                                          \
      "Map units of x and y per unit of z (111120 for degrees over metres).")                                        \
    F(int, shadeMulti, 0, 0, 1, kNamedLine, "1: four lights instead of one.")                                        \
    F(int, shadeBlend, 1, 0, 3, kNamedLine, "0 the shade alone in gray, 1 multiply, 2 overlay, 3 soft light.")       \
    F(double, shadeStrength, 1, 0, 1, kMustBeFinite | kNamedLine, "0 the unshaded colors to 1 the full shade.")      \
    F(int, markClipping, 0, 0, 1, kNamedLine,                                                                        \
      "1: mark the ends of the color range that the map's values go beyond.")                                        \
    F(int, showCapturePoints, 0, -kNoLimit, kNoLimit, 0, "1: draw the two capture marks.")

// The frame, ticks, labels, titles and the color scale's bar.
#define GRIDTINT_AXES_SETTINGS(F)                                                                                    \
    F(int, showFrame, 1, -kNoLimit, kNoLimit, 0, "1: draw the rectangle around the map.")                            \
    F(int, showTicks, 1, -kNoLimit, kNoLimit, 0, "1: draw the axis ticks.")                                          \
    F(int, showLabels, 1, -kNoLimit, kNoLimit, 0, "1: draw the axis labels.")                                        \
    F(int, showScale, 1, -kNoLimit, kNoLimit, 0, "1: draw the color scale.")                                         \
    F(int, hTickCount, 5, -kNoLimit, kNoLimit, onConfigLine(5), "Intervals on the horizontal axis.")                 \
    F(int, vTickCount, 5, -kNoLimit, kNoLimit, onConfigLine(5), "Intervals on the vertical axis.")                   \
    F(int, hTickSize, 15, -kNoLimit, kNoLimit, onConfigLine(5), "Tick length on the horizontal axis, pixels.")       \
    F(int, vTickSize, 15, -kNoLimit, kNoLimit, onConfigLine(5), "Tick length on the vertical axis, pixels.")         \
    F(int, hLabelDecimals, 2, -kNoLimit, kNoLimit, 0, "Decimals of the horizontal axis's labels.")                   \
    F(int, vLabelDecimals, 2, -kNoLimit, kNoLimit, 0, "Decimals of the vertical axis's labels.")                     \
    F(int, hLabelShiftX, 10, -kNoLimit, kNoLimit, onConfigLine(6),                                                   \
      "Horizontal axis labels: pixels left of the tick.")                                                            \
    F(int, hLabelShiftY, 15, -kNoLimit, kNoLimit, onConfigLine(6), "Horizontal axis labels: pixels below the axis.") \
    F(int, vLabelShiftX, 50, -kNoLimit, kNoLimit, onConfigLine(6), "Vertical axis labels: pixels left of the axis.") \
    F(int, vLabelShiftY, 5, -kNoLimit, kNoLimit, onConfigLine(6), "Vertical axis labels: pixels above the tick.")    \
    F(int, scaleLength, 250, -kNoLimit, kNoLimit, onConfigLine(7), "Color scale length, pixels.")                    \
    F(int, scaleWidth, 30, -kNoLimit, kNoLimit, onConfigLine(7), "Color scale width, pixels.")                       \
    F(int, scaleLevels, 5, -kNoLimit, kNoLimit, onConfigLine(7), "Intervals between the color scale's labels.")      \
    F(int, scaleDecimals, 2, -kNoLimit, kNoLimit, onConfigLine(7), "Decimals of the color scale's labels.")          \
    F(int, roundTicks, 0, 0, 1, kNamedLine,                                                                          \
      "1: ticks, scale labels and contour levels at round values, as many as there is room for.")                    \
    F(std::string, plotTitle, "", -kNoLimit, kNoLimit, kNamedLine, "The title over the map (empty: none).")          \
    F(std::string, xTitle, "", -kNoLimit, kNoLimit, kNamedLine, "The title under the bottom axis.")                  \
    F(std::string, yTitle, "", -kNoLimit, kNoLimit, kNamedLine, "The title over the left axis.")                     \
    F(std::string, scaleTitle, "", -kNoLimit, kNoLimit, kNamedLine, "The title over the color scale.")               \
    F(int, titlesFromHeader, 0, 0, 1, kNamedLine,                                                                    \
      "1: a load fills the x, y and scale titles not typed over from the file's header names.")

// Every group, in the order the state-field table, --state and --help list them.
#define GRIDTINT_SETTING_GROUPS(G)                                                              \
    G(SourceSettings, GRIDTINT_SOURCE_SETTINGS, "source", "Source and layout")                  \
    G(GridSettings, GRIDTINT_GRID_SETTINGS, "grid", "Grid")                                     \
    G(ViewSettings, GRIDTINT_VIEW_SETTINGS, "view", "Map and view")                             \
    G(ColorSettings, GRIDTINT_COLOR_SETTINGS, "colors", "Colors and scale")                     \
    G(OverlaySettings, GRIDTINT_OVERLAY_SETTINGS, "overlays", "Overlays")                       \
    G(AxesSettings, GRIDTINT_AXES_SETTINGS, "axes", "Axes and labels")

// Makes a member declaration of one entry: F(int, columnCount, 4, ...) gives int columnCount = 4;.
// The bounds, traits and help are dropped here, which is why an int entry can have the double
// kNoLimit as a bound. The start value is written after =, so it has to convert implicitly to the
// entry's type, as 0 does for the double xMin. Members come in list order. This macro and the next
// are undefined after use, while the lists and GRIDTINT_SETTING_GROUPS stay defined, because
// state_fields.cpp expands them again with macros of its own.
#define GRIDTINT_SETTING_MEMBER(type, name, start, lowest, highest, traits, help) type name = start;
// Each group compares member by member, so that what a stage built can
// keep the settings it was built from and tell whether they still hold.
#define GRIDTINT_SETTING_STRUCT(Struct, LIST, key, title)     \
    struct Struct {                                            \
        LIST(GRIDTINT_SETTING_MEMBER)                          \
        bool operator==(const Struct&) const = default;        \
    };
// Expands in two steps: each G entry gives a struct whose LIST is the name of that group's list,
// and the list is then expanded with the member macro. So the SourceSettings entry becomes a
// struct that starts with int columnCount = 4; int xColumn = 1;. No semicolon follows, since each
// struct brings its own. The defaulted comparison uses == on doubles: 0.0 equals -0.0, and a group
// that holds a nan is unequal even to its own copy. sameFieldValue in state_fields.cpp compares
// bits instead and answers both cases the other way.
GRIDTINT_SETTING_GROUPS(GRIDTINT_SETTING_STRUCT)
#undef GRIDTINT_SETTING_STRUCT
#undef GRIDTINT_SETTING_MEMBER

// All the groups together; AppState is one, so that s.columnCount reads as
// it always did.
struct Settings : SourceSettings, GridSettings, ViewSettings, ColorSettings, OverlaySettings, AxesSettings {
    // Compares the six base structs in the order they are listed, each with its own operator==,
    // and stops at the first difference; Settings adds no members. A base without an operator==
    // would make this one deleted. Since the groups are joined by inheritance, a setting's name
    // has to be unique across all lists, not just in its own: the same name in two groups would
    // make s.name and the &S::name of the field table ambiguous. Two AppState objects viewed as
    // Settings compare by their settings alone, whatever else the states hold.
    bool operator==(const Settings&) const = default;
};

}  // namespace gridtint
