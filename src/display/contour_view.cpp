// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/contour_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>

#include "display/coords.h"
#include "mapping/contours.h"
#include "mapping/row_split.h"
#include "mapping/view_window.h"
#include "platform/format.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

using Pixel = std::pair<int, int>;
using Run = std::vector<Pixel>;

// Labels are tried at most this many places each; every try is checked
// against the labels already placed.
constexpr int kLabelTries = 256;
// Places tried along one line at most, and the least distance between them
// in pixels.
constexpr double kLabelPlaces = 64;
constexpr double kLabelStep = 4;
constexpr int kLabelGap = 2;

// Grid positions to map pixels and map pixels to client pixels, as the map
// samples them (mapToGrid inverted).
class MapPlacement {
public:
    bool set(const AppState& s) {
        if (s.mapWidth < 1 || s.mapHeight < 1) return false;
        double gx1 = 0, gy1 = 0;
        windowGridSpan(s, gx0_, gx1, gy0_, gy1);
        spanX_ = gx1 - gx0_;
        spanY_ = gy1 - gy0_;
        if (!std::isfinite(gx0_) || !std::isfinite(gy0_) || !std::isfinite(spanX_) || !std::isfinite(spanY_) ||
            spanX_ == 0 || spanY_ == 0)
            return false;
        width_ = s.mapWidth;
        height_ = s.mapHeight;
        left_ = s.mapLeft;
        bottom_ = static_cast<long long>(s.mapTop) + s.mapHeight;
        return true;
    }

    bool operator==(const MapPlacement&) const = default;

    // Map column and row, fractional.
    double column(double gx) const { return (gx - gx0_) * width_ / spanX_; }
    double row(double gy) const { return (gy - gy0_) * height_ / spanY_; }
    double lastColumn() const { return width_ - 1.0; }
    double lastRow() const { return height_ - 1.0; }

    // The client pixel of a map position, which is kept on the map: a
    // clipped position computed from far outside may round past its edge.
    Pixel client(double j, double i) const {
        j = std::clamp(j, 0.0, lastColumn());
        i = std::clamp(i, 0.0, lastRow());
        return {toCoord(left_ + nearest(j)), toCoord(bottom_ - nearest(i))};
    }

private:
    // std::llround of a position on the map (0 or more, within an int):
    // halves away from zero. The fraction left by the truncation is exact,
    // and this is inline where the library's call is not; a drawing rounds
    // four of them a segment.
    static long long nearest(double v) {
        const long long whole = static_cast<long long>(v);
        return v - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
    }

    double gx0_ = 0, gy0_ = 0, spanX_ = 0, spanY_ = 0;
    int width_ = 0, height_ = 0;
    long long left_ = 0, bottom_ = 0;
};

// The part t0..t1 (0 to 1) of the segment from (x0, y0) to (x1, y1) inside
// [0, xMax] x [0, yMax]; false when none of it is.
bool clipSegment(double x0, double y0, double x1, double y1, double xMax, double yMax, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double p[4] = {-(x1 - x0), x1 - x0, -(y1 - y0), y1 - y0};
    const double q[4] = {x0, xMax - x0, y0, yMax - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

// One traced line as the runs of client pixels that show on the map.
void lineRuns(const ContourLine& line, const MapPlacement& m, std::vector<Run>& runs) {
    Run run;
    auto finish = [&] {
        if (run.size() >= 2) runs.push_back(std::move(run));
        run.clear();
    };
    if (line.points.empty()) return;
    const double xMax = m.lastColumn(), yMax = m.lastRow();
    // Each point's map position once, for both segments it ends.
    double x1 = m.column(line.points[0].gx), y1 = m.row(line.points[0].gy);
    for (std::size_t k = 1; k < line.points.size(); ++k) {
        const double x0 = x1, y0 = y1;
        x1 = m.column(line.points[k].gx), y1 = m.row(line.points[k].gy);
        double t0 = 0, t1 = 1;
        // A segment with both ends on the map is whole, which the clipping
        // would find too (t0 = 0 and t1 = 1 exactly); most are, and this
        // spares them its divisions. A view window narrower than any grid
        // step can put positions beyond the doubles; nothing of such a
        // piece shows.
        const bool inside = x0 >= 0 && x0 <= xMax && y0 >= 0 && y0 <= yMax && x1 >= 0 && x1 <= xMax && y1 >= 0 &&
                            y1 <= yMax;
        const bool shows = inside || clipSegment(x0, y0, x1, y1, xMax, yMax, t0, t1);
        const double ax = x0 + (x1 - x0) * t0, ay = y0 + (y1 - y0) * t0;
        const double bx = x0 + (x1 - x0) * t1, by = y0 + (y1 - y0) * t1;
        if (!shows || !std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
            finish();
            continue;
        }
        const Pixel a = m.client(ax, ay);
        const Pixel b = m.client(bx, by);
        if (run.empty() || run.back() != a) {
            finish();
            run.push_back(a);
        }
        if (run.back() != b) run.push_back(b);
        if (t1 < 1) finish();
    }
    finish();
}

struct Box {
    long long x0, y0, x1, y1;  // columns x0..x1 - 1, rows y0..y1 - 1
};

bool apart(const Box& a, const Box& b) {
    return a.x1 + kLabelGap <= b.x0 || b.x1 + kLabelGap <= a.x0 || a.y1 + kLabelGap <= b.y0 ||
           b.y1 + kLabelGap <= a.y0;
}

// The distance along the run from its start to each of its points.
std::vector<double> distancesAlong(const Run& r) {
    std::vector<double> at(r.size(), 0.0);
    for (std::size_t k = 1; k < r.size(); ++k)
        at[k] = at[k - 1] + std::hypot(r[k].first - r[k - 1].first, r[k].second - r[k - 1].second);
    return at;
}

// The point `along` pixels from the start of the run, to the nearest pixel;
// `at` are the run's distancesAlong.
Pixel pointAlong(const Run& r, const std::vector<double>& at, double along) {
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), along) - at.begin());
    if (k == 0) return r.front();
    if (k >= r.size()) return r.back();
    const double t = (along - at[k - 1]) / (at[k] - at[k - 1]);
    return {static_cast<int>(std::lround(r[k - 1].first + (r[k].first - r[k - 1].first) * t)),
            static_cast<int>(std::lround(r[k - 1].second + (r[k].second - r[k - 1].second) * t))};
}

class LabelPlacer {
public:
    explicit LabelPlacer(const AppState& s)
        : room_{static_cast<long long>(s.mapLeft) + 1, static_cast<long long>(s.mapTop) + 1,
                static_cast<long long>(s.mapLeft) + s.mapWidth, static_cast<long long>(s.mapTop) + s.mapHeight} {}

    // One label for the value: of the places tried, the one that fits and
    // lies farthest from the labels already placed (the first such, so the
    // first label goes to the middle of the longest line).
    // `along` holds the distancesAlong of every run.
    void place(double value, const std::vector<Run>& runs, const std::vector<std::vector<double>>& along,
               std::vector<ContourLabel>& labels) {
        const std::string text = formatText("%g", value);
        const long long w = contourLabelWidth(text);
        const long long h = kContourLabelHeight;
        std::vector<std::pair<double, std::size_t>> order;
        for (std::size_t k = 0; k < runs.size(); ++k) order.push_back({along[k].back(), k});
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        int tries = 0;
        bool found = false;
        Box best{};
        double bestRoom = -1;
        for (const auto& [length, k] : order) {
            // The middle first, then outwards on both sides in turn, at most
            // kLabelPlaces places along one line.
            const double middle = length / 2;
            const double step = std::max(kLabelStep, length / kLabelPlaces);
            for (int n = 0;; ++n) {
                const double off = ((n + 1) / 2) * step;  // 0, 1, 1, 2, 2, ... steps
                if (off > middle || tries >= kLabelTries) break;
                ++tries;
                const Pixel p = pointAlong(runs[k], along[k], n % 2 ? middle + off : middle - off);
                const Box b{p.first - w / 2, p.second - h / 2, p.first - w / 2 + w, p.second - h / 2 + h};
                if (!fits(b)) continue;
                const double room = distanceToPlaced(b);
                if (room > bestRoom) {
                    found = true;
                    best = b;
                    bestRoom = room;
                }
            }
        }
        if (!found) return;
        placed_.push_back(best);
        labels.push_back({toCoord(best.x0), toCoord(best.y0), text});
    }

private:
    bool fits(const Box& b) const {
        if (b.x0 < room_.x0 || b.y0 < room_.y0 || b.x1 > room_.x1 || b.y1 > room_.y1) return false;
        return std::all_of(placed_.begin(), placed_.end(), [&](const Box& o) { return apart(b, o); });
    }

    // The distance between b's centre and the nearest placed label's
    // centre; 0 with none placed, where the first place that fits wins.
    double distanceToPlaced(const Box& b) const {
        if (placed_.empty()) return 0;
        double least = std::numeric_limits<double>::infinity();
        for (const Box& o : placed_)
            least = std::min(least, std::hypot((b.x0 + b.x1 - o.x0 - o.x1) / 2.0, (b.y0 + b.y1 - o.y0 - o.y1) / 2.0));
        return least;
    }

    Box room_;
    std::vector<Box> placed_;
};

// Everything a drawing follows from: the grid's contents, the values and
// cells traced, and where the map lies.
struct DrawingKey {
    std::uint64_t grid = 0;
    std::vector<double> values;
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    MapPlacement placement;
    int mapLeft = 0, mapTop = 0, mapWidth = 0, mapHeight = 0;
    bool operator==(const DrawingKey&) const = default;
};

ContourDrawing drawingFor(const AppState& s, const MapPlacement& m, const std::vector<double>& values,
                          const CellRange& cells) {
    ContourDrawing d;
    if (cells.c0 >= cells.c1 || cells.r0 >= cells.r1) return d;
    const std::vector<ContourLevel> levels = traceContours(s.dataGrid, values, cells);
    // Each level's pixels and the distances along them apart from the
    // others, several levels at once; the labels then in order, each placed
    // away from those before it.
    std::vector<std::vector<Run>> runs(levels.size());
    std::vector<std::vector<std::vector<double>>> along(levels.size());
    std::size_t points = 0;
    for (const ContourLevel& level : levels)
        for (const ContourLine& line : level.lines) points += line.points.size();
    const long long perLevel = static_cast<long long>(points / std::max<std::size_t>(levels.size(), 1)) * 8 + 1;
    forEachTaken(static_cast<int>(levels.size()), perLevel, [&](int k) {
        for (const ContourLine& line : levels[k].lines) lineRuns(line, m, runs[k]);
        for (const Run& r : runs[k]) along[k].push_back(distancesAlong(r));
    });
    LabelPlacer labels(s);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        labels.place(levels[k].value, runs[k], along[k], d.labels);
        for (Run& r : runs[k]) d.runs.push_back(std::move(r));
    }
    return d;
}

// The last drawing made is kept with what it was made from: a repaint that
// changes none of that (a profile drag, a readout, another window over
// this one) draws it again without tracing or placing anything.
std::shared_ptr<const ContourDrawing> keptDrawing(const AppState& s) {
    static const auto none = std::make_shared<const ContourDrawing>();
    if (s.contourCount <= 0 || !imageReady(s)) return none;
    MapPlacement m;
    if (!m.set(s)) return none;
    const CellRange cells = viewCells(s);
    DrawingKey key{s.dataGrid.version(), contourValues(s), cells.c0, cells.r0, cells.c1, cells.r1, m,
                   s.mapLeft, s.mapTop, s.mapWidth, s.mapHeight};
    static std::mutex guard;
    static DrawingKey keptKey;
    static std::shared_ptr<const ContourDrawing> kept;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (kept && keptKey == key) return kept;
    }
    auto made = std::make_shared<const ContourDrawing>(drawingFor(s, m, key.values, cells));
    const std::lock_guard<std::mutex> lock(guard);
    keptKey = std::move(key);
    kept = made;
    return made;
}

}  // namespace

int contourLabelWidth(const std::string& text) {
    const long long plus = std::count(text.begin(), text.end(), '+');
    return toCoord(8LL * static_cast<long long>(text.size()) + 3 * plus);
}

ContourDrawing contourDrawing(const AppState& s) { return *keptDrawing(s); }

void paintContours(const AppState& s, Surface& surface) {
    const std::shared_ptr<const ContourDrawing> kept = keptDrawing(s);
    const ContourDrawing& d = *kept;
    {
        PenColor pen(surface, s.contourColor);
        for (const Run& r : d.runs) {
            surface.MoveTo(r.front().first, r.front().second);
            for (std::size_t k = 1; k < r.size(); ++k) surface.LineTo(r[k].first, r[k].second);
        }
    }
    for (const ContourLabel& l : d.labels) surface.TextOut(l.x, l.y, l.text);
}

}  // namespace gridtint
