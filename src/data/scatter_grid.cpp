// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/scatter_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

#include "data/triangulation.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// A power of two that brings coordinates as large as 1e300 (or as small as
// 1e-300) near 1, where the triangle weights and the areas of the natural
// neighbours cannot overflow; multiplying by it is exact, so the
// triangulation is the one of the points as read.
double coordinateScale(const std::vector<GriddedPoint>& points, const ScatterTarget& target) {
    double most = std::max({std::fabs(target.xMin), std::fabs(target.xMax), std::fabs(target.yMin), std::fabs(target.yMax)});
    for (const GriddedPoint& p : points) most = std::max({most, std::fabs(p.x), std::fabs(p.y)});
    if (!(most > 0) || !std::isfinite(most)) return 1;
    int exponent = 0;
    std::frexp(most, &exponent);
    if (exponent < 400 && exponent > -400) return 1;
    return std::ldexp(1.0, -exponent);
}

// The node positions along one axis, the end ones on the bounds.
std::vector<double> nodePositions(double lo, double hi, int nodes, double scale) {
    std::vector<double> at(static_cast<std::size_t>(std::max(nodes, 0)));
    const double a = lo * scale, b = hi * scale;
    const double step = nodes > 1 ? (b - a) / (nodes - 1) : 0;
    for (int i = 0; i < nodes; ++i) at[static_cast<std::size_t>(i)] = i == nodes - 1 && nodes > 1 ? b : a + i * step;
    return at;
}

// Merges equal points into the one the triangulation kept: z the mean,
// count how many, record the first. Returns how many were merged away and
// into how many.
void mergeEqualPoints(std::vector<GriddedPoint>& points, const Triangulation& t, ScatterOutcome& outcome) {
    const std::vector<bool> kept = t.keptPoints();
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (points[a].x != points[b].x) return points[a].x < points[b].x;
        if (points[a].y != points[b].y) return points[a].y < points[b].y;
        return a < b;
    });
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && points[order[j]].x == points[order[i]].x && points[order[j]].y == points[order[i]].y)
            ++j;
        if (j - i > 1) {
            std::size_t keep = order[i];
            for (std::size_t k = i; k < j; ++k)
                if (kept[order[k]]) keep = order[k];
            const double n = static_cast<double>(j - i);
            double sum = 0;
            long long first = points[order[i]].record;
            for (std::size_t k = i; k < j; ++k) {
                sum += points[order[k]].z;
                first = std::min(first, points[order[k]].record);
            }
            double mean = sum / n;
            if (!std::isfinite(mean)) {
                // Values near the largest double overflow their sum: summed
                // as fractions of the count instead.
                mean = 0;
                for (std::size_t k = i; k < j; ++k) mean += points[order[k]].z / n;
            }
            for (std::size_t k = i; k < j; ++k) points[order[k]].count = 0;
            points[keep].z = mean;
            points[keep].record = first;
            points[keep].count = static_cast<long long>(j - i);
            outcome.duplicates += static_cast<long long>(j - i - 1);
            ++outcome.merged;
        }
        i = j;
    }
}

// In the triangle table: a node on a point names that point alone.
constexpr int kOnPoint = Triangulation::kOnPoint;

// From this many points on, the linear method's triangulation is built in
// strips side by side, one thread each.
constexpr std::size_t kStripsFrom = 100000;

// Whether a lattice axis rises (or stands still) from node to node, as
// Triangulation::linearOnto needs: bounds typed the wrong way round, or not
// numbers, are gridded node by node instead.
bool rises(const std::vector<double>& at) {
    for (std::size_t i = 1; i < at.size(); ++i)
        if (!(at[i - 1] <= at[i])) return false;
    return !at.empty() && std::isfinite(at.front()) && std::isfinite(at.back());
}

struct Job {
    const Triangulation& t;
    const std::vector<GriddedPoint>& points;
    const std::vector<double>& xs;
    const std::vector<double>& ys;
    GridMethod method;
    bool laid;    // Linear: the values and the triangle table are already filled
    double gap2;  // squared and scaled; 0 for none
    // Natural: each point's slope, in the triangulation's scale.
    const Triangulation::Slopes& slope;
    double scale;
    double* grid;
    GridOrigin& origin;
};

// Sibson's smooth interpolant at (x, y) from the natural neighbours and
// their weights: the weighted mean of the values, blended with the mean of
// each neighbour's plane (its value and slope) carried to (x, y), weighted
// by one over the distance. The blend leans on the planes near the points
// and is smooth across them; at a point it is that point's value. The
// plain weighted mean stands where the blend cannot be formed.
double sibsonSmooth(const Job& job, double x, double y, const std::vector<std::pair<int, double>>& neighbours) {
    double mean = 0, planes = 0, inverse = 0, squares = 0, distances = 0;
    for (const auto& [i, w] : neighbours) {
        const GriddedPoint& p = job.points[static_cast<std::size_t>(i)];
        const double dx = x - p.x * job.scale, dy = y - p.y * job.scale;
        const double d2 = dx * dx + dy * dy, d = std::sqrt(d2);
        mean += w * p.z;
        if (!(d > 0)) return p.z;
        const std::size_t k = static_cast<std::size_t>(i);
        const double carried = p.z + job.slope.xAt(k) * dx + job.slope.yAt(k) * dy;
        inverse += w / d;
        planes += w / d * carried;
        squares += w * d2;
        distances += w * d;
    }
    const double alpha = distances / inverse, beta = squares;
    const double smooth = (alpha * mean + beta * (planes / inverse)) / (alpha + beta);
    return std::isfinite(smooth) ? smooth : mean;
}

void gridRows(const Job& job, int rowBegin, int rowEnd) {
    const std::size_t nx = job.xs.size();
    Triangulation::Walk walk;
    std::vector<std::pair<int, double>> neighbours;
    for (int r = rowBegin; r < rowEnd; ++r) {
        const double y = job.ys[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < nx; ++c) {
            const double x = job.xs[c];
            const std::size_t at = static_cast<std::size_t>(r) * nx + c;
            double value = kMissing;
            Triangulation::Place place;
            if (job.method == GridMethod::Linear) {
                std::array<int, 3>& corner = job.origin.triangle[at];
                double w[3];
                if (job.laid) {
                    place = corner[0] < 0          ? Triangulation::Place::Outside
                            : corner[1] == kOnPoint ? Triangulation::Place::OnPoint
                                                    : Triangulation::Place::Inside;
                    value = job.grid[at];
                } else if ((place = job.t.triangleAt(x, y, walk, corner.data(), w)) == Triangulation::Place::Outside) {
                    corner = {-1, -1, -1};
                } else {
                    value = place == Triangulation::Place::OnPoint
                                ? job.points[static_cast<std::size_t>(corner[0])].z
                                : w[0] * job.points[static_cast<std::size_t>(corner[0])].z +
                                      w[1] * job.points[static_cast<std::size_t>(corner[1])].z +
                                      w[2] * job.points[static_cast<std::size_t>(corner[2])].z;
                }
            } else {
                place = job.t.naturalAt(x, y, walk, neighbours);
                if (place == Triangulation::Place::OnPoint) {
                    value = job.points[static_cast<std::size_t>(neighbours.front().first)].z;
                } else if (place == Triangulation::Place::Inside) {
                    value = sibsonSmooth(job, x, y, neighbours);
                }
            }
            if (place != Triangulation::Place::Outside && job.gap2 > 0) {
                const GriddedPoint& p = job.points[static_cast<std::size_t>(job.t.nearest(x, y, walk))];
                const double ddx = p.x * job.scale - x, ddy = p.y * job.scale - y;
                if (ddx * ddx + ddy * ddy > job.gap2) {
                    place = Triangulation::Place::Outside;
                    value = kMissing;
                }
            }
            job.grid[at] = value;
            const NodeOrigin o = place == Triangulation::Place::Outside ? NodeOrigin::Missing
                                 : place == Triangulation::Place::OnPoint ? NodeOrigin::DataPoint
                                                                           : NodeOrigin::Interpolated;
            if (job.method == GridMethod::Linear) {
                // The triangle table says it; the origins are read from it
                // once the triangulation's memory is free again.
                std::array<int, 3>& corner = job.origin.triangle[at];
                if (o == NodeOrigin::Missing) corner = {-1, -1, -1};
                if (o == NodeOrigin::DataPoint) corner[1] = corner[2] = kOnPoint;
            } else {
                job.origin.origin[at] = o;
            }
        }
    }
}

// The linear method's origins, read from its triangle table once the
// triangulation's memory is free again, and its points; into origin.
void finishOrigin(GridOrigin& out, std::size_t nodes, std::vector<GriddedPoint>& points, GridOrigin& origin) {
    out.origin.resize(nodes);
    for (std::size_t i = 0; i < nodes; ++i) {
        const std::array<int, 3>& c = out.triangle[i];
        out.origin[i] = c[0] < 0 ? NodeOrigin::Missing : c[1] == kOnPoint ? NodeOrigin::DataPoint : NodeOrigin::Interpolated;
    }
    out.points = std::move(points);
    origin = std::move(out);
}

}  // namespace

ScatterOutcome gridScattered(std::vector<GriddedPoint> points, const ScatterTarget& target, GridMethod method,
                             double gap, double* grid, GridOrigin& origin, int threads) {
    ScatterOutcome outcome;
    if (method == GridMethod::Binned || target.nx < 1 || target.ny < 1) {
        outcome.status = ScatterStatus::NoTriangle;
        return outcome;
    }
    try {
        const double scale = coordinateScale(points, target);
        static_assert(sizeof(GriddedPoint) % sizeof(double) == 0);
        const std::size_t stride = sizeof(GriddedPoint) / sizeof(double);
        const std::vector<double> xs = nodePositions(target.xMin, target.xMax, target.nx, scale);
        const std::vector<double> ys = nodePositions(target.yMin, target.yMax, target.ny, scale);
        const double g = gap * scale;
        const double gap2 = g > 0 && std::isfinite(g * g) ? g * g : 0;
        // The linear method lays each triangle over its nodes; without a gap
        // nothing else asks the triangulation, which may then come in strips.
        const bool lay = method == GridMethod::Linear && rises(xs) && rises(ys);
        const bool inStrips = lay && gap2 == 0 && points.size() >= kStripsFrom;
        const std::size_t nodes = static_cast<std::size_t>(target.nx) * static_cast<std::size_t>(target.ny);
        GridOrigin out;
        out.method = method;
        out.rows = target.ny;
        out.cols = target.nx;
        if (inStrips) {
            // Twice as many strips as threads, each laid and freed once
            // built: half the points' triangulation is held at a time.
            out.triangle.assign(nodes, {-1, -1, -1});
            if (Triangulation::layLinearInStrips(&points[0].x, &points[0].y, &points[0].z, stride, scale, points.size(),
                                                 xs, ys, grid, out.triangle.data(), 2 * std::clamp(threads, 1, 8),
                                                 threads) == Triangulation::StripLay::Done) {
                outcome.distinct = static_cast<long long>(points.size());
                finishOrigin(out, nodes, points, origin);
                return outcome;
            }
            std::vector<std::array<int, 3>>().swap(out.triangle);
        }
        const int strips = inStrips ? std::clamp(threads, 1, 8) : 1;
        std::size_t distinct = 0;
        std::unique_ptr<Triangulation> t =
            points.empty() ? nullptr
                           : Triangulation::build(&points[0].x, &points[0].y, stride, scale, points.size(), &distinct,
                                                  strips);
        outcome.distinct = static_cast<long long>(distinct);
        if (!t) {
            // Points that were there but none counted: the build ran out of memory.
            outcome.status = distinct == 0 && !points.empty() ? ScatterStatus::NoMemory : ScatterStatus::NoTriangle;
            return outcome;
        }
        if (t->keptCount() < points.size()) mergeEqualPoints(points, *t, outcome);

        if (method == GridMethod::Linear)
            out.triangle.assign(nodes, {-1, -1, -1});
        else
            out.origin.assign(nodes, NodeOrigin::Missing);
        if (lay) {
            std::fill(grid, grid + nodes, kMissing);
            t->linearOnto(&points[0].z, stride, xs, ys, grid, out.triangle.data(), threads);
        }
        const Triangulation::Slopes slope =
            method == GridMethod::Natural ? t->fitSlopes(&points[0].z, stride) : Triangulation::Slopes();
        const Job job{*t, points, xs, ys, method, lay, gap2, slope, scale, grid, out};

        // Laid without a gap, the nodes need nothing more.
        if (!lay || gap2 > 0) {
            const int parts = std::clamp(threads, 1, std::max(1, target.ny));
            std::vector<std::thread> helpers;
            auto band = [&](int k) { return static_cast<int>(static_cast<long long>(target.ny) * k / parts); };
            // Memory running out on a helper must not end the program: it is
            // noted and said once every thread has stopped.
            std::atomic<bool> outOfMemory{false};
            auto rows = [&job, &outOfMemory](int from, int to) {
                try {
                    gridRows(job, from, to);
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                }
            };
            helpers.reserve(static_cast<std::size_t>(parts));
            for (int k = 1; k < parts; ++k) {
                try {
                    helpers.emplace_back(rows, band(k), band(k + 1));
                } catch (const std::system_error&) {
                    rows(band(k), band(k + 1));  // no thread to be had: this one does it
                }
            }
            rows(band(0), band(1));
            for (std::thread& h : helpers) h.join();
            if (outOfMemory) throw std::bad_alloc();
        }
        t.reset();
        if (method == GridMethod::Linear) {
            finishOrigin(out, nodes, points, origin);
        } else {
            origin = std::move(out);
        }
    } catch (const std::bad_alloc&) {
        outcome.status = ScatterStatus::NoMemory;
    }
    return outcome;
}

}  // namespace gridtint
