// SPDX-License-Identifier: GPL-3.0-or-later
// The color scale beside the map: a vertical strip in an outline with value
// labels to its right. Its left column is mapLeft + mapWidth + 30 and its
// labels start scaleWidth + 5 pixels further right; its top is the map's.
//
// It keeps nothing and decides nothing about when it is drawn (paintView
// does); it never reads outside the palette tables.
#pragma once

#include "platform/surface.h"

namespace gridtint {

struct AppState;

// The scale of the current display mode: the palette scale in displayMode 0,
// the continuous scale in every other.
void paintScale(const AppState& s, Surface& surface);

// The continuous scale of display modes 1 to 3: an outline around
// scaleLength rows of scaleWidth pixels, row r from the bottom colored by
// colorFn(trunc(colorLevels * r / scaleLength)) (the level reversed when
// invertLevels is set), and scaleLevels + 1 labels of the color range,
// each 5 pixels above the row it names. Labels are drawn only for
// scaleLevels >= 1 and scaleLength != 0: with no intervals or no length
// there is no place to put them. Labels that share an offset are one text
// at one place and are drawn once; strip rows and labels wholly outside the
// surface's clip area are skipped.
// The log, centred and equalized scales keep the strip and place their
// labels by the level function's own spacing: on every decade of a log
// range spanning two decades or more (written as "%g" writes them), else on
// the scaleLevels + 1 evenly spaced positions showing the value there; a
// centre in force gets its own label at the strip's middle.
void paintColorScale(const AppState& s, Surface& surface);

// The palette scale of display mode 0: one band of scaleLength / paletteCount
// rows per entry, entry 0 at the bottom, and above every band but the first
// the entry's value, its top 10 pixels above the band's lowest row. The count
// is taken as at most 256 (the tables' size); with no entries (or a negative
// count) only the outline, two pixels high, is drawn.
void paintPaletteScale(const AppState& s, Surface& surface);

}  // namespace gridtint
