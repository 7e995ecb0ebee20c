// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/shading.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "mapping/row_split.h"
#include "mapping/vector_clones.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

// What turns differences of node values into a gradient, and the light,
// worked out once per grid.
struct Light {
    double perDx = 0, perDy = 0;  // z factor / (spacing * scale), 0 along a spacing of 0
    double sinAlt = 0, cosAlt = 0;
    double east = 0, north = 0;  // the horizontal direction toward the light
    bool multi = false;
};

double perSpacing(const AppState& s, double spacing) {
    double d = spacing * s.shadeScale;
    // A grid of one row or column has no spacing across it; nothing is
    // divided by it then, the gradient along it being 0.
    if (!std::isfinite(d) || d == 0) return 0;
    double k = s.shadeZFactor / d;
    return std::isfinite(k) ? k : 0;
}

Light lightOf(const AppState& s) {
    Light l;
    l.perDx = perSpacing(s, s.dx);
    l.perDy = perSpacing(s, s.dy);
    const double alt = s.shadeAltitude * kRadians, az = s.shadeAzimuth * kRadians;
    l.sinAlt = std::sin(alt);
    l.cosAlt = std::cos(alt);
    l.east = std::sin(az);
    l.north = std::cos(az);
    l.multi = s.shadeMulti != 0;
    return l;
}

// The four lights of the multidirectional shade: 225, 270, 315 and 360
// degrees, as (east, north) unit vectors.
constexpr double kHalfRoot2 = 0.70710678118654752440;
constexpr double kMultiEast[4] = {-kHalfRoot2, -1.0, -kHalfRoot2, 0.0};
constexpr double kMultiNorth[4] = {-kHalfRoot2, 0.0, kHalfRoot2, 1.0};

// n . L for the surface normal (-p, -q, 1) over its length; the sum of the
// oblique weights of the four lights is twice the squared gradient.
inline double shadeOf(const Light& l, double p, double q) {
    const double slope2 = p * p + q * q;
    const double norm = std::sqrt(1 + slope2);
    if (!l.multi) {
        const double v = (l.sinAlt - l.cosAlt * (p * l.east + q * l.north)) / norm;
        return v < 0 ? 0 : v;  // a NaN stays NaN, for the careful pass to see
    }
    if (slope2 == 0) return l.sinAlt;
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const double along = p * kMultiEast[k] + q * kMultiNorth[k];
        double v = l.sinAlt - l.cosAlt * along;
        v = v < 0 ? 0 : v;
        sum += along * along * v;
    }
    return sum / (2 * slope2) / norm;
}

// The node value at (r, c) of z (gridNy x gridNx), or NaN outside the grid.
inline double nodeAt(const AppState& s, const Grid<double>& z, int r, int c) {
    if (r < 0 || r >= s.gridNy || c < 0 || c >= s.gridNx) return kMissing;
    return z[r][c];
}

// The difference across node (r, c) along one axis, per node step, from
// the nodes it has: central when both neighbours are there, one-sided from
// the middle node when one is; false when fewer than two nodes are usable.
bool differenceAt(const AppState& s, const Grid<double>& z, int r, int c, int dr, int dc, double& d) {
    const double before = nodeAt(s, z, r - dr, c - dc), mid = nodeAt(s, z, r, c);
    const double after = nodeAt(s, z, r + dr, c + dc);
    if (!isMissing(before) && !isMissing(after)) d = (after - before) / 2;
    else if (!isMissing(mid) && !isMissing(after)) d = after - mid;
    else if (!isMissing(mid) && !isMissing(before)) d = mid - before;
    else return false;
    return true;
}

// Horn's weighted mean over the three lines across the node (weights 1, 2,
// 1), or Zevenbergen and Thorne's middle line alone, of the usable ones.
double axisGradient(const AppState& s, const Grid<double>& z, int r, int c, bool alongColumns) {
    const bool horn = s.shadeMethod == 0;
    double sum = 0, weight = 0;
    for (int k = horn ? -1 : 0; k <= (horn ? 1 : 0); ++k) {
        const double w = k == 0 ? 2 : 1;
        double d = 0;
        bool usable =
            alongColumns ? differenceAt(s, z, r + k, c, 0, 1, d) : differenceAt(s, z, r, c + k, 1, 0, d);
        if (!usable) continue;
        sum += w * d;
        weight += w;
    }
    return weight > 0 ? sum / weight : 0;
}

bool gradientWith(const AppState& s, const Grid<double>& z, const Light& l, int r, int c, Gradient& g) {
    if (isMissing(nodeAt(s, z, r, c))) return false;
    g.east = axisGradient(s, z, r, c, true) * l.perDx;
    g.north = axisGradient(s, z, r, c, false) * l.perDy;
    return true;
}

double carefulShade(const AppState& s, const Grid<double>& z, const Light& l, int r, int c) {
    Gradient g;
    if (!gradientWith(s, z, l, r, c, g)) return kMissing;
    return shadeOf(l, g.east, g.north);
}

// The inner nodes of one row, whose eight neighbours all lie inside the
// grid: the plain stencil, which a missing neighbour turns into NaN for the
// careful pass to redo. One light is written out in the loop, without a
// call or a branch, so that it runs on vector registers.
template <bool Horn, bool Multi>
void innerRow(const double* __restrict south, const double* __restrict mid, const double* __restrict north,
              int nx, const Light& l, float* __restrict out) {
    const double kx = l.perDx / (Horn ? 8 : 2), ky = l.perDy / (Horn ? 8 : 2);
    const double ex = l.cosAlt * l.east, ny = l.cosAlt * l.north, up = l.sinAlt;
    for (int c = 1; c < nx - 1; ++c) {
        double p, q;
        if (Horn) {
            p = ((north[c + 1] + 2 * mid[c + 1] + south[c + 1]) - (north[c - 1] + 2 * mid[c - 1] + south[c - 1])) * kx;
            q = ((north[c - 1] + 2 * north[c] + north[c + 1]) - (south[c - 1] + 2 * south[c] + south[c + 1])) * ky;
        } else {
            p = (mid[c + 1] - mid[c - 1]) * kx;
            q = (north[c] - south[c]) * ky;
        }
        if (Multi) {
            out[c] = static_cast<float>(shadeOf(l, p, q));
            continue;
        }
        const double v = (up - (p * ex + q * ny)) / std::sqrt(1 + (p * p + q * q));
        out[c] = static_cast<float>(v < 0 ? 0 : v);
    }
}

// Reads the grid through its const accessors only: a writing accessor
// would make it forget that all its cells are finite, and the next weighted
// map would scan the whole grid again to find out.
void shadeRows(const AppState& s, const Grid<double>& z, const Light& l, int first, int end, Grid<float>& shade) {
    const int nx = s.gridNx, ny = s.gridNy;
    const bool horn = s.shadeMethod == 0;
    for (int r = first; r < end; ++r) {
        float* out = shade[r];
        const bool innerRowOk = r > 0 && r < ny - 1 && nx > 2;
        if (innerRowOk) {
            const double *south = z[r - 1], *mid = z[r], *north = z[r + 1];
            if (l.multi) {
                if (horn) innerRow<true, true>(south, mid, north, nx, l, out);
                else innerRow<false, true>(south, mid, north, nx, l, out);
            } else {
                if (horn) innerRow<true, false>(south, mid, north, nx, l, out);
                else innerRow<false, false>(south, mid, north, nx, l, out);
            }
        }
        const double* row = z[r];
        for (int c = 0; c < nx; ++c) {
            const bool edge = !innerRowOk || c == 0 || c == nx - 1;
            if (edge || (out[c] != out[c] && !isMissing(row[c])))
                out[c] = static_cast<float>(carefulShade(s, z, l, r, c));
            else if (isMissing(row[c]))
                out[c] = static_cast<float>(kMissing);
        }
    }
}

bool sameStamp(const AppState& s) {
    const ShadeStamp& t = s.shadeStamp;
    const bool relief = reliefFits(s);
    return t.valid && s.shadeGrid.present() && t.relief == relief && t.version == s.dataVersion &&
           t.reliefVersion == s.reliefVersion && t.cells == shadeSource(s).data() &&
           t.nx == s.gridNx && t.ny == s.gridNy && t.dx == s.dx && t.dy == s.dy && t.method == s.shadeMethod &&
           t.multi == s.shadeMulti && t.azimuth == s.shadeAzimuth && t.altitude == s.shadeAltitude &&
           t.zFactor == s.shadeZFactor && t.scale == s.shadeScale;
}

ShadeStamp stampOf(const AppState& s) {
    ShadeStamp t;
    t.valid = true;
    t.version = s.dataVersion;
    t.relief = reliefFits(s);
    t.reliefVersion = s.reliefVersion;
    t.cells = shadeSource(s).data();
    t.nx = s.gridNx;
    t.ny = s.gridNy;
    t.dx = s.dx;
    t.dy = s.dy;
    t.method = s.shadeMethod;
    t.multi = s.shadeMulti;
    t.azimuth = s.shadeAzimuth;
    t.altitude = s.shadeAltitude;
    t.zFactor = s.shadeZFactor;
    t.scale = s.shadeScale;
    return t;
}

}  // namespace

bool reliefFits(const AppState& s) {
    const Grid<double>& z = s.reliefGrid;
    return z.present() && z.rows() == s.gridNy && z.cols() == s.gridNx && s.reliefNx == s.gridNx &&
           s.reliefNy == s.gridNy && s.reliefBounds[0] == s.xMin && s.reliefBounds[1] == s.xMax &&
           s.reliefBounds[2] == s.yMin && s.reliefBounds[3] == s.yMax;
}

void dropRelief(AppState& s) {
    s.reliefGrid.release();
    s.reliefFileName.clear();
    s.reliefNx = s.reliefNy = 0;
    ++s.reliefVersion;
}

std::string reliefMismatchText(const std::string& reliefFile) {
    return "The relief of\n" + reliefFile +
           "\nno longer has the data grid's size and extent.\nThe shade is taken from the shown data again.";
}

const Grid<double>& shadeSource(const AppState& s) { return reliefFits(s) ? s.reliefGrid : s.dataGrid; }

bool gradientAt(const AppState& s, int row, int col, Gradient& g) {
    if (!s.dataGrid.present() || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx) return false;
    return gradientWith(s, shadeSource(s), lightOf(s), row, col, g);
}

double lightOn(const AppState& s, const Gradient& g) { return shadeOf(lightOf(s), g.east, g.north); }

bool slopeAspectAt(const AppState& s, int row, int col, double& slope, double& aspect) {
    Gradient g;
    if (!gradientAt(s, row, col, g)) return false;
    slope = std::atan(std::hypot(g.east, g.north)) / kRadians;
    if (g.east == 0 && g.north == 0) {
        aspect = kMissing;
        return true;
    }
    // The slope faces downhill, against the gradient.
    aspect = std::atan2(-g.east, -g.north) / kRadians;
    if (aspect < 0) aspect += 360;
    return true;
}

bool shadingWanted(const AppState& s) {
    return s.shading != 0 && dataLoaded(s) && s.dataGrid.present() && s.dataGrid.rows() == s.gridNy &&
           s.dataGrid.cols() == s.gridNx;
}

bool ensureShade(AppState& s) {
    if (!s.dataGrid.present() || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx) {
        s.shadeGrid.release();
        s.shadeStamp = ShadeStamp{};
        return false;
    }
    if (sameStamp(s)) return true;
    s.shadeStamp = ShadeStamp{};
    if (!s.shadeGrid.present() || s.shadeGrid.rows() != s.gridNy || s.shadeGrid.cols() != s.gridNx) {
        if (!s.shadeGrid.allocate(s.gridNy, s.gridNx)) return false;
    }
    const Light l = lightOf(s);
    const AppState& settings = s;
    const Grid<double>& z = shadeSource(s);
    forRowBands(s.gridNy, s.gridNx, [&](int first, int end) { shadeRows(settings, z, l, first, end, s.shadeGrid); });
    s.shadeStamp = stampOf(s);
    return true;
}

namespace {

// The blend's target for channel a (0 to 1) under shade b.
template <int Mode, class T>
inline T blendTarget(T a, T b) {
    if (Mode == 2) return a <= T(0.5) ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b);
    if (Mode == 3) return 2 * a * b + a * a * (1 - 2 * b);
    return a * b;
}

template <class T>
inline int channelOf(T v) {
    v = v < 0 ? T(0) : (v > 255 ? T(255) : v);
    return static_cast<int>(v + T(0.5));
}

// The shade alone is worked in double, so that its gray is the common
// hillshade tools' own to the level. The other blends are worked in float:
// twice the pixels a vector register holds, and a channel (at most 255) is
// still within 2e-5 of the double result, far below the rounding to a
// whole level.
template <int Mode>
using BlendReal = std::conditional_t<Mode == 0, double, float>;

template <int Mode>
inline Color blendOne(Color c, BlendReal<Mode> b, BlendReal<Mode> k) {
    using T = BlendReal<Mode>;
    const T in[3] = {T(redOf(c)), T(greenOf(c)), T(blueOf(c))};
    if (Mode == 1) {
        // Linear in the channel: a(1 - k) + k a b = a (1 - k + k b), one
        // factor for the three.
        const T f = 1 - k + k * b;
        return rgbColor(channelOf(in[0] * f), channelOf(in[1] * f), channelOf(in[2] * f));
    }
    if (Mode == 0) {
        const T g = k * (1 + 254 * b), keep = 1 - k;
        return rgbColor(channelOf(in[0] * keep + g), channelOf(in[1] * keep + g), channelOf(in[2] * keep + g));
    }
    int out[3];
    for (int n = 0; n < 3; ++n) {
        const T a = in[n] / T(255);
        out[n] = channelOf(T(255) * (a + k * (blendTarget<Mode>(a, b) - a)));
    }
    return rgbColor(out[0], out[1], out[2]);
}

// The pixels that are not shaded (missing or masked values, missing
// shades) go through the same arithmetic at strength 0 and shade 0, which
// gives each channel back unchanged: the loop has no branch and no lookup,
// and runs on vector registers.
template <int Mode>
inline void blendRowAs(const double* __restrict values, const float* __restrict shade, int n, double maskValue,
                       double strength, Color* __restrict out) {
    using T = BlendReal<Mode>;
    const T k = static_cast<T>(strength);
    for (int j = 0; j < n; ++j) {
        const double v = values[j];
        const T b = static_cast<T>(shade[j]);
        const bool skip = v != v || std::fabs(v - maskValue) < 1e-8 || b != b;
        out[j] = blendOne<Mode>(out[j], skip ? T(0) : b, skip ? T(0) : k);
    }
}

GRIDTINT_VECTOR_CLONES
void blendRowGray(const double* values, const float* shade, int n, double maskValue, double k, Color* out) {
    blendRowAs<0>(values, shade, n, maskValue, k, out);
}

GRIDTINT_VECTOR_CLONES
void blendRowMultiply(const double* values, const float* shade, int n, double maskValue, double k, Color* out) {
    blendRowAs<1>(values, shade, n, maskValue, k, out);
}

GRIDTINT_VECTOR_CLONES
void blendRowOverlay(const double* values, const float* shade, int n, double maskValue, double k, Color* out) {
    blendRowAs<2>(values, shade, n, maskValue, k, out);
}

GRIDTINT_VECTOR_CLONES
void blendRowSoft(const double* values, const float* shade, int n, double maskValue, double k, Color* out) {
    blendRowAs<3>(values, shade, n, maskValue, k, out);
}

}  // namespace

Color blendShade(const AppState& s, Color c, double shade) {
    const double k = s.shadeStrength;
    if (shade != shade || k == 0) return c;
    // As the rows are: the shade as the map holds it, a float.
    const float b = static_cast<float>(shade);
    const float kf = static_cast<float>(k);
    switch (s.shadeBlend) {
        case 0: return blendOne<0>(c, b, k);
        case 2: return blendOne<2>(c, b, kf);
        case 3: return blendOne<3>(c, b, kf);
        default: return blendOne<1>(c, b, kf);
    }
}

void blendShadeRow(const AppState& s, const double* values, const float* shade, int n, Color* out) {
    const double k = s.shadeStrength;
    if (k == 0) return;
    switch (s.shadeBlend) {
        case 0: blendRowGray(values, shade, n, s.maskValue, k, out); break;
        case 2: blendRowOverlay(values, shade, n, s.maskValue, k, out); break;
        case 3: blendRowSoft(values, shade, n, s.maskValue, k, out); break;
        default: blendRowMultiply(values, shade, n, s.maskValue, k, out); break;
    }
}

}  // namespace gridtint
