#include "display/map_view.h"

#include <algorithm>

#include "display/color_scale.h"
#include "display/coords.h"
#include "display/point_inspection.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// One axis of the frame: where it starts, which way its ticks go, and what
// it reads from the settings. Both axes run the same loop.
struct Axis {
    int count;
    long long length;      // pixels from the first to the last tick
    double first, last;    // values at the first and the last tick
    int tickSize;
    int decimals;
    bool horizontal;
};

void drawLine(Surface& surface, long long x0, long long y0, long long x1, long long y1) {
    surface.MoveTo(toCoord(x0), toCoord(y0));
    surface.LineTo(toCoord(x1), toCoord(y1));
}

void paintAxis(const AppState& s, Surface& surface, const Axis& a) {
    if (a.count < 0) return;
    const long long left = s.mapLeft;
    const long long bottom = static_cast<long long>(s.mapTop) + s.mapHeight;
    double value = a.first;
    const double step = a.count > 0 ? (a.last - a.first) / a.count : 0.0;
    bool havePrevious = false;
    long long previous = 0;
    for (long long i = 0; i <= a.count; ++i) {
        std::string label = formatLabel(value, a.decimals);
        // With no intervals the only tick is the one at the origin.
        long long offset = a.count == 0 ? 0 : (a.length * i) / a.count;
        long long at = a.horizontal ? left + offset : bottom - offset;
        if (s.showTicks) {
            long long major = a.tickSize;
            long long minor = (2LL * a.tickSize) / 3;
            if (a.horizontal) {
                drawLine(surface, at, bottom, at, bottom + major);
            } else {
                drawLine(surface, left, at, left - major, at);
            }
            if (havePrevious) {
                long long mid = at - (at - previous) / 2;
                if (a.horizontal) {
                    drawLine(surface, mid, bottom, mid, bottom + minor);
                } else {
                    drawLine(surface, left, mid, left - minor, mid);
                }
            }
        }
        if (s.showLabels) {
            if (a.horizontal) {
                surface.TextOut(toCoord(at - s.hLabelShiftX), toCoord(bottom + s.hLabelShiftY), label);
            } else {
                surface.TextOut(toCoord(left - s.vLabelShiftX), toCoord(at - s.vLabelShiftY), label);
            }
        }
        value = value + step;  // a running sum; its rounding shows in the labels
        previous = at;
        havePrevious = true;
    }
}

}  // namespace

void paintView(const AppState& s, Surface& surface, Ui& ui) {
    if (s.dataLoaded) paintHeader(s, surface);
    if (s.imageReady) {
        ui.setBusyCursor(true);
        paintImage(s, surface);
        ui.setBusyCursor(false);
        paintFrameAndAxes(s, surface);
        if (s.showScale) paintScale(s, surface);
        if (s.showCapturePoints) paintCapturePoints(s, surface);
    }
    paintPointBox(s, surface);
}

void paintHeader(const AppState& s, Surface& surface) {
    surface.TextOut(10, 10, s.dataFileName);
    surface.TextOut(10, 25, formatText("columns=%d ,  X->%d, Y->%d,  Z-lev->%d", s.columnCount, s.xColumn,
                                       s.yColumn, s.zColumn));
}

void paintImage(const AppState& s, Surface& surface) {
    if (!s.imageReady || !s.imageGrid.present()) return;
    const int rows = std::min(s.mapHeight, s.imageGrid.rows());
    const int cols = std::min(s.mapWidth, s.imageGrid.cols());
    for (int i = 0; i < rows; ++i) {
        const Color* row = s.imageGrid[i];
        for (int j = 0; j < cols; ++j) {
            int x = 0;
            int y = 0;
            mapToScreen(s, j, i, x, y);
            surface.SetPixel(x, y, row[j]);
        }
    }
}

void paintFrameAndAxes(const AppState& s, Surface& surface) {
    const long long left = s.mapLeft;
    const long long top = s.mapTop;
    const long long right = left + s.mapWidth;
    const long long bottom = top + s.mapHeight;
    if (s.showFrame) {
        surface.MoveTo(toCoord(left), toCoord(top));
        surface.LineTo(toCoord(right), toCoord(top));
        surface.LineTo(toCoord(right), toCoord(bottom));
        surface.LineTo(toCoord(left), toCoord(bottom));
        surface.LineTo(toCoord(left), toCoord(top));
    }
    paintAxis(s, surface, {s.hTickCount, s.mapWidth, s.xMin, s.xMax, s.hTickSize, s.hLabelDecimals, true});
    paintAxis(s, surface, {s.vTickCount, s.mapHeight, s.yMin, s.yMax, s.vTickSize, s.vLabelDecimals, false});
}

void paintCapturePoints(const AppState& s, Surface& surface) {
    const long long left = s.mapLeft;
    const long long top = s.mapTop;
    surface.SetPixel(toCoord(left - 60), toCoord(top - 7), kBlack);
    surface.SetPixel(toCoord(left + s.mapWidth + 25), toCoord(top + s.mapHeight + 33), kBlack);
}

std::string formatLabel(double value, int decimals) {
    switch (decimals) {
        case 0: return formatText("%4.0f", value);
        case 1: return formatText("%4.1f", value);
        case 2: return formatText("%4.2f", value);
        default: return formatText("%4.3f", value);
    }
}

int mapToScreen(const AppState& s, int mapX, int mapY, int& screenX, int& screenY) {
    long long x = static_cast<long long>(s.mapLeft) + mapX;
    long long y = static_cast<long long>(s.mapTop) + s.mapHeight - mapY;
    screenX = toCoord(x);
    screenY = toCoord(y);
    return x >= 0 && y >= 0 ? 1 : 0;
}

}  // namespace gridtint
