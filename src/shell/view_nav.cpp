// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/view_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "display/canvas_size.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/view_window.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// Rebuilds the map, then the image, when they were up to date before.
void rebuild(AppState& s, Ui& ui, bool hadMap, bool hadImage) {
    if (hadMap && buildMap(s, ui) == StageResult::Done && hadImage) std::ignore = buildImage(s, ui);
    ui.invalidate();
}

// Stores the window and brings the pictures that were up to date before up
// to date again; a map or image not yet built stays unbuilt.
bool applyWindow(AppState& s, Ui& ui, const DataWindow& w) {
    if (!setViewWindow(s, w)) return false;
    rebuild(s, ui, mapReady(s) != 0, imageReady(s) != 0);
    return true;
}

double notchFactor(double notches) { return std::pow(kZoomStep, notches); }

// Client pixel to the fractional map position from the left and the bottom
// (map column j sits at j / mapWidth, as mapToGrid samples it).
void screenToFraction(const AppState& s, int sx, int sy, double& fx, double& fy) {
    const double j = static_cast<double>(sx) - s.mapLeft;
    const double i = static_cast<double>(s.mapTop) + s.mapHeight - sy;
    fx = s.mapWidth > 0 ? j / s.mapWidth : 0.5;
    fy = s.mapHeight > 0 ? i / s.mapHeight : 0.5;
}

}  // namespace

bool zoomAtPointer(AppState& s, Ui& ui, int sx, int sy, double notches) {
    double fx, fy;
    screenToFraction(s, sx, sy, fx, fy);
    if (!(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1)) fx = fy = 0.5;
    return applyWindow(s, ui, zoomWindow(s, notchFactor(notches), fx, fy));
}

bool zoomAboutCentre(AppState& s, Ui& ui, double notches) {
    return applyWindow(s, ui, zoomWindow(s, notchFactor(notches), 0.5, 0.5));
}

bool panByPixels(AppState& s, Ui& ui, int dxPixels, int dyPixels) {
    if (s.mapWidth <= 0 || s.mapHeight <= 0) return false;
    // Dragging right brings in what lies left; screen y grows downwards.
    const double fx = -static_cast<double>(dxPixels) / s.mapWidth;
    const double fy = static_cast<double>(dyPixels) / s.mapHeight;
    return applyWindow(s, ui, panWindow(s, fx, fy));
}

bool panByTenth(AppState& s, Ui& ui, int stepsRight, int stepsUp) {
    return applyWindow(s, ui, panWindow(s, stepsRight / 10.0, stepsUp / 10.0));
}

bool zoomToScreenRect(AppState& s, Ui& ui, int sx0, int sy0, int sx1, int sy1) {
    if (std::abs(sx1 - sx0) < kDragThreshold || std::abs(sy1 - sy0) < kDragThreshold) return false;
    double fx0, fy0, fx1, fy1;
    screenToFraction(s, std::min(sx0, sx1), std::max(sy0, sy1), fx0, fy0);
    screenToFraction(s, std::max(sx0, sx1), std::min(sy0, sy1), fx1, fy1);
    fx0 = std::clamp(fx0, 0.0, 1.0);
    fx1 = std::clamp(fx1, 0.0, 1.0);
    fy0 = std::clamp(fy0, 0.0, 1.0);
    fy1 = std::clamp(fy1, 0.0, 1.0);
    if (!(fx0 < fx1 && fy0 < fy1)) return false;
    const DataWindow w = viewWindow(s);
    const double width = w.x2 - w.x1;
    const double height = w.y2 - w.y1;
    return applyWindow(s, ui,
                       {w.x1 + width * fx0, w.x1 + width * fx1, w.y1 + height * fy0, w.y1 + height * fy1});
}

bool showWindow(AppState& s, Ui& ui, const DataWindow& w) {
    const bool hadMap = mapReady(s) != 0;
    const bool hadImage = imageReady(s) != 0;
    applyWindow(s, ui, w);
    return mapReady(s) >= (hadMap ? 1 : 0) && imageReady(s) >= (hadImage ? 1 : 0);
}

namespace {

// The largest size from least to most for which need(size) stays within
// room, need growing with the size; least when none does.
template <class Need>
int largestFitting(int least, int most, long long room, Need need) {
    if (need(least) > room) return least;
    while (least < most) {
        const int mid = least + (most - least + 1) / 2;
        if (need(mid) <= room) least = mid;
        else most = mid - 1;
    }
    return least;
}

}  // namespace

bool fitMapToView(AppState& s, Ui& ui, int width, int height, int scaleLength) {
    constexpr int kLeast = 16, kMost = 4096;
    const int oldW = s.mapWidth, oldH = s.mapHeight, oldScale = s.scaleLength;
    // What hangs off the map (the scale, its labels, the axes' labels) does
    // not shrink with it: the scale keeps its length below a low map. So
    // the picture is measured at each size tried rather than worked out
    // from one measurement; its height does not depend on the map's width
    // nor its width on the map's height.
    auto pictureHeight = [&](int h) {
        s.mapHeight = h;
        int cw = 0, ch = 0;
        canvasSizeFor(s, cw, ch);
        return static_cast<long long>(ch);
    };
    s.scaleLength = scaleLength;
    int h = largestFitting(kLeast, kMost, height, pictureHeight);
    if (pictureHeight(h) > height && scaleLength > 0) {
        // The scale alone outreaches the room: it runs no lower than the
        // map then, and the two grow together.
        h = largestFitting(kLeast, kMost, height, [&](int tried) {
            s.scaleLength = std::min(scaleLength, tried);
            return pictureHeight(tried);
        });
        s.scaleLength = std::min(scaleLength, h);
    }
    s.mapHeight = h;
    const int w = largestFitting(kLeast, kMost, width, [&](int tried) {
        s.mapWidth = tried;
        int cw = 0, ch = 0;
        canvasSizeFor(s, cw, ch);
        return static_cast<long long>(cw);
    });
    s.mapWidth = w;
    if (w == oldW && h == oldH) {
        if (s.scaleLength == oldScale) return false;
        ui.invalidate();
        return true;
    }
    const bool hadMap = mapReady(s) != 0;
    const bool hadImage = imageReady(s) != 0;
    // The narrowest window depends on the map's size.
    std::ignore = setViewWindow(s, viewWindow(s));
    rebuild(s, ui, hadMap, hadImage);
    return true;
}

bool fitMapToView(AppState& s, Ui& ui, int width, int height) {
    return fitMapToView(s, ui, width, height, s.scaleLength);
}

bool showWholeMap(AppState& s, Ui& ui) {
    DataWindow whole{s.xMin, s.xMax, s.yMin, s.yMax};
    return applyWindow(s, ui, whole);
}

}  // namespace gridtint
