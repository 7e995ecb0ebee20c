// SPDX-License-Identifier: GPL-3.0-or-later
// The paint of the map view: header lines, image, frame, axes with ticks and
// labels, color scale, capture marks and point box, drawn from AppState alone
// onto a Surface. Nothing is kept between paints.
//
// It does not handle clicks (point_inspection.h) and does not know the
// window: the caller supplies the surface, which starts as the erased
// background. It makes no Ui call, not even for the cursor: a paint may run
// at any moment, also in the middle of a stage that shows the wait cursor.
#pragma once

#include <string>

#include "platform/raster_surface.h"
#include "platform/surface.h"

namespace gridtint {

struct AppState;

// The whole paint, in this order: the header lines when dataLoaded; when
// imageReady the image, the contours when contourCount > 0, frame and axes,
// the color scale when showScale (palette scale in displayMode 0), and the
// capture points when showCapturePoints; finally the point box, which is
// drawn whenever pickValid is set, with or without an image.
void paintView(const AppState& s, Surface& surface);

// The view as a picture: width x height pixels of white paper with the
// whole paint on it, texts drawn by text (nullptr leaves text cells out).
// The picture is a document, the same whatever the desktop's colors: the
// window shows it, Export image saves it and the batch renderer writes it.
// When its buffer cannot be had the surface is invalid (see RasterSurface).
RasterSurface paintPicture(const AppState& s, int width, int height, TextRenderer* text);
// The same painted into picture, made width x height first, its words in
// order, on the buffer it has when that is large enough (RasterSurface::
// reset).
void paintPictureInto(const AppState& s, RasterSurface& picture, int width, int height, TextRenderer* text,
                      RasterSurface::Order order = RasterSurface::Order::Document);

// The name of the file whose data are loaded (headerFileName) at (10, 10)
// and the column settings at (10, 25).
void paintHeader(const AppState& s, Surface& surface);
// loadedFileName, or dataFileName when no load has recorded a name: a
// chosen file that was never loaded is not named over another's picture.
const std::string& headerFileName(const AppState& s);

// Every cell of imageGrid at its mapToScreen pixel, nothing unless imageReady.
// Only cells that exist are read: a grid smaller than mapHeight x mapWidth
// paints its own cells, an absent grid none.
void paintImage(const AppState& s, Surface& surface);

// The frame (showFrame) as a closed outline through the corners (L, T) and
// (L + W, T + H), then the horizontal axis along the bottom edge and the
// vertical axis along the left edge, each with hTickCount / vTickCount
// intervals: major ticks (showTicks), minor ticks halfway between them two
// thirds as long, and labels (showLabels) of xMin..xMax / yMin..yMax. A
// negative count draws nothing on that axis; a count of 0 draws only the
// first tick, at the axis origin, with its label. Label values are the
// running sum of the step, exactly. Ticks that share a pixel position (more
// ticks than pixels) are drawn once there, with the label of the last of
// them; ticks and labels wholly outside the surface's clip area are skipped,
// so any count paints in time bounded by the surface.
void paintFrameAndAxes(const AppState& s, Surface& surface);

// The two single black pixels (L - 60, T - 7) and (L + W + 25, T + H + 33).
// The titles that are not empty: the plot's centred over the map, x
// centred under the bottom axis's labels, y over the left axis's labels,
// the scale's over the color scale.
void paintTitles(const AppState& s, Surface& surface);
void paintCapturePoints(const AppState& s, Surface& surface);

// value printed with "%4.0f", "%4.1f" or "%4.2f" for decimals 0, 1 or 2, and
// with "%4.3f" for every other decimals, negative ones included.
std::string formatLabel(double value, int decimals);

// The client pixel of map cell (mapX, mapY): (L + mapX, T + H - mapY), map
// row 0 at the bottom. Returns 1 when both coordinates are >= 0, else 0.
// Coordinates beyond the int range are clamped (and are then off any
// surface). Inverse of screenToMap.
int mapToScreen(const AppState& s, int mapX, int mapY, int& screenX, int& screenY);

}  // namespace gridtint
