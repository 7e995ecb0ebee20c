#include "shell/view_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/view_window.h"

namespace gridtint {

namespace {

// Stores the window and brings the pictures that were up to date before up
// to date again; a map or image not yet built stays unbuilt.
bool applyWindow(AppState& s, Ui& ui, const DataWindow& w) {
    if (!setViewWindow(s, w)) return false;
    const bool hadMap = s.mapReady != 0;
    const bool hadImage = s.imageReady != 0;
    if (hadMap && buildMap(s, ui) == StageResult::Done && hadImage) std::ignore = buildImage(s, ui);
    ui.invalidate();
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

bool showWholeMap(AppState& s, Ui& ui) {
    DataWindow whole{s.xMin, s.xMax, s.yMin, s.yMax};
    return applyWindow(s, ui, whole);
}

}  // namespace gridtint
