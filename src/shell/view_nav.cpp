#include "shell/view_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "display/canvas_size.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/view_window.h"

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
    rebuild(s, ui, s.mapReady != 0, s.imageReady != 0);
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
    const bool hadMap = s.mapReady != 0;
    const bool hadImage = s.imageReady != 0;
    applyWindow(s, ui, w);
    return s.mapReady >= (hadMap ? 1 : 0) && s.imageReady >= (hadImage ? 1 : 0);
}

bool fitMapToView(AppState& s, Ui& ui, int width, int height) {
    constexpr int kLeast = 16;
    int canvasW = 0, canvasH = 0;
    canvasSizeFor(s, canvasW, canvasH);
    // What the picture needs beside the map stays the same as the map grows
    // or shrinks (the scale and labels hang off its edges).
    const long long mapW = std::max<long long>(kLeast, static_cast<long long>(width) - (canvasW - s.mapWidth));
    const long long mapH = std::max<long long>(kLeast, static_cast<long long>(height) - (canvasH - s.mapHeight));
    const int w = static_cast<int>(std::min<long long>(mapW, 4096));
    const int h = static_cast<int>(std::min<long long>(mapH, 4096));
    if (w == s.mapWidth && h == s.mapHeight) return false;
    const bool hadMap = s.mapReady != 0;
    const bool hadImage = s.imageReady != 0;
    s.mapWidth = w;
    s.mapHeight = h;
    // The narrowest window depends on the map's size.
    std::ignore = setViewWindow(s, viewWindow(s));
    rebuild(s, ui, hadMap, hadImage);
    return true;
}

bool showWholeMap(AppState& s, Ui& ui) {
    DataWindow whole{s.xMin, s.xMax, s.yMin, s.yMax};
    return applyWindow(s, ui, whole);
}

}  // namespace gridtint
