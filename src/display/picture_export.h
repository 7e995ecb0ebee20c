// SPDX-License-Identifier: GPL-3.0-or-later
// The view as a picture to keep: as the window shows it or as a figure,
// at a finer resolution than the screen's, with the profile line on it,
// as PNG pixels or an SVG or PDF document. Export image and the batch
// renderer both paint through here, so that a picture saved from the
// window and one rendered with the same choices are the same picture.
//
// It does not write files and does not encode PNG.
#pragma once

#include <optional>
#include <string>

#include "display/picture_file.h"
#include "platform/bitmap_text.h"
#include "platform/raster_surface.h"
#include "platform/scaled_surface.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The free pixels a figure keeps around what it draws.
inline constexpr int kFigureMargin = 8;

// A straight line between two data points, drawn over the map: the profile
// line the window draws and the renderer's --profile.
struct DataLine {
    bool shown = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// For its lifetime the state paints as a figure: no header lines, no point
// box, and the map moved so that what is drawn starts kFigureMargin pixels
// from the top-left corner. width and height become the figure's size
// (the inked part found by painting it once with text, plus the margins).
// With on false it changes nothing. The state is put back as it was when
// the object goes, whatever was painted meanwhile.
class FigureState {
public:
    FigureState(AppState& s, bool on, TextRenderer* text, int& width, int& height);
    ~FigureState();
    FigureState(const FigureState&) = delete;
    FigureState& operator=(const FigureState&) = delete;

private:
    AppState& s_;
    bool on_;
    // The header is painted only with data loaded: the data stamp is put
    // aside while the figure is painted.
    std::optional<unsigned long long> dataStamp_;
    int pickValid_, mapLeft_, mapTop_;
};

// line over the map, clipped to the map's pixels: black on a white edge
// one pixel either side, so that it shows on every color, as the window
// draws it. Nothing when line.shown is false or no image is ready.
void paintDataLine(const AppState& s, Surface& surface, const DataLine& line);

// The view of width x height view pixels painted at scale picture pixels a
// view pixel (1: paintPicture exactly), with line over it. At a scale above
// 1, text draws the texts at that scale (nullptr: none); at 1, unitText
// does. An invalid surface when the pixels cannot be had.
RasterSurface paintScaledPicture(const AppState& s, int width, int height, double scale, const DataLine& line,
                                 TextRenderer* unitText, ScaledTextRenderer* text);

// The same view as an SVG or PDF document whose page is pointsWide points
// wide (0: 0.75 pt a view pixel), its height in the view's proportion.
// False, bytes empty, when it cannot be made.
bool encodeVectorView(const AppState& s, int width, int height, PictureFormat format, double pointsWide,
                      const DataLine& line, const BitmapTextRenderer* metrics, std::string& bytes);

// Whether a picture of width x height view pixels at scale can be painted
// (both sides at most 65536 picture pixels and at most 2^31 pixels in all);
// else a reason for a message: "the picture would need W x H pixels".
bool scaledPictureFits(int width, int height, double scale, std::string& why);

}  // namespace gridtint
