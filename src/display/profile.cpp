// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/coords.h"
#include "display/point_inspection.h"
#include "mapping/span.h"
#include "mapping/view_window.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// The pixel of map position m along an axis of `pixels` pixels: the nearest
// one, the last for the far edge itself; -1 outside 0..pixels.
int pixelAt(double m, int pixels) {
    // Written as a negation so that NaN, which fails every comparison, is refused here too and
    // never reaches the cast below.
    if (!(m >= 0) || m > pixels) return -1;
    // On an axis of 800 pixels, 799.6 rounds to 800 and is brought back to 799.
    return std::min(static_cast<int>(std::floor(m + 0.5)), pixels - 1);
}

// The inner max keeps the upper bound at 0 for an empty axis, since std::clamp needs its low bound
// not to exceed its high one.
int clampInto(int v, int count) { return std::clamp(v, 0, std::max(count - 1, 0)); }

}  // namespace

bool sampleProfile(const AppState& s, double mx0, double my0, double mx1, double my1, double x0, double y0,
                   double x1, double y1, Profile& out, std::string& why) {
    out = {};
    if (!imageReady(s)) {
        why = "no map is shown to take a profile from";
        return false;
    }
    const double pixels = std::hypot(mx1 - mx0, my1 - my0);
    out.length = std::hypot(x1 - x0, y1 - y0);
    if (!std::isfinite(pixels) || !std::isfinite(out.length)) {
        why = "the line's ends lie too far out to take a profile";
        return false;
    }
    const double count = std::floor(pixels + 0.5) + 1;
    if (count > static_cast<double>(kMaxProfileSamples)) {
        why = "the line would take more than " + std::to_string(kMaxProfileSamples) +
              " samples (one per map pixel along it)";
        out.length = 0;
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    out.samples.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // A lone sample sits at the start; the division would be 0 / 0.
        const double f = n == 1 ? 0.0 : static_cast<double>(k) / static_cast<double>(n - 1);
        ProfileSample& p = out.samples[k];
        p.distance = out.length * f;
        p.x = valueAt(x0, x1, f);
        p.y = valueAt(y0, y1, f);
        // Set before the pixel is looked up, so that a sample skipped below still has its place on
        // the line and counts as missing.
        p.z = std::numeric_limits<double>::quiet_NaN();
        const int j = pixelAt(mx0 + (mx1 - mx0) * f, s.mapWidth);
        const int i = pixelAt(my0 + (my1 - my0) * f, s.mapHeight);
        if (j < 0 || i < 0) continue;
        const CellReading r = readCell(s, j, i);
        if (r.sampled && !r.missing) p.z = r.z;
    }
    return true;
}

void clampToMap(const AppState& s, int& sx, int& sy) {
    int j = 0, i = 0;
    screenToMap(s, sx, sy, j, i);
    sx = toCoord(static_cast<long long>(s.mapLeft) + clampInto(j, s.mapWidth));
    // Screen rows run down while map rows run up: row 0 lands on mapTop + mapHeight, the top row
    // on mapTop + 1.
    sy = toCoord(static_cast<long long>(s.mapTop) + s.mapHeight - clampInto(i, s.mapHeight));
}

bool profileOnScreen(const AppState& s, int sx0, int sy0, int sx1, int sy1, Profile& out, std::string& why) {
    int j0 = 0, i0 = 0, j1 = 0, i1 = 0;
    screenToMap(s, sx0, sy0, j0, i0);
    screenToMap(s, sx1, sy1, j1, i1);
    // The data points are derived from these clamped pixels, not from the raw drag, so positions
    // and coordinates describe the same line.
    const double mx0 = clampInto(j0, s.mapWidth), my0 = clampInto(i0, s.mapHeight);
    const double mx1 = clampInto(j1, s.mapWidth), my1 = clampInto(i1, s.mapHeight);
    double x0, y0, x1, y1;
    mapToData(s, mx0, my0, x0, y0);
    mapToData(s, mx1, my1, x1, y1);
    return sampleProfile(s, mx0, my0, mx1, my1, x0, y0, x1, y1, out, why);
}

bool profileBetween(const AppState& s, double x0, double y0, double x1, double y1, Profile& out,
                    std::string& why) {
    double mx0, my0, mx1, my1;
    if (!dataToMap(s, x0, y0, mx0, my0) || !dataToMap(s, x1, y1, mx1, my1)) {
        // sampleProfile, which otherwise clears out, is not reached on this path.
        out = {};
        why = "the line's ends cannot be placed on this map";
        return false;
    }
    // The ends stay fractional and unclamped, unlike a drag's, so the stretches beyond the view
    // come out as missing samples.
    return sampleProfile(s, mx0, my0, mx1, my1, x0, y0, x1, y1, out, why);
}

}  // namespace gridtint
