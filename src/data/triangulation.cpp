// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/triangulation.h"

// The one translation unit that includes the triangulation library: its
// headers are heavy, and everything else sees only triangulation.h.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/natural_neighbor_coordinates_2.h>
#include <CGAL/spatial_sort.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <limits>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

#include "platform/cpu_count.h"

namespace gridtint {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// Each corner knows the index of its point; -1 until it is set.
struct PointIndex {
    int i = -1;
};
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<PointIndex, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;
using Point = Kernel::Point_2;
using FaceHandle = Delaunay::Face_handle;
using VertexHandle = Delaunay::Vertex_handle;

// Below this many points one sort is quicker than starting a thread.
constexpr std::size_t kHalvesFrom = 100000;

// The points as the library sorts them: by index, each read from the
// caller's arrays on demand, so that sorting copies no coordinates.
struct PointsByIndex {
    using key_type = int;
    using value_type = Point;
    using reference = Point;
    using category = boost::readable_property_map_tag;
    const double* x;
    const double* y;
    std::size_t stride;
    double scale;
    friend Point get(const PointsByIndex& m, int i) {
        const std::size_t at = static_cast<std::size_t>(i) * m.stride;
        return Point(m.x[at] * m.scale, m.y[at] * m.scale);
    }
};

}  // namespace

// The bounding box of a strip's points.
struct Box {
    double x0, y0, x1, y1;
};

struct Triangulation::Impl {
    // The whole triangulation; when built in strips, that of the points
    // near their seams, once linearOnto has made it.
    Delaunay dt;
    // Empty when built whole.
    std::vector<std::unique_ptr<Delaunay>> strips;
    std::vector<Box> boxes;      // strips[k]'s points' box
    std::vector<int> nearSeams;  // the points of the strips' faces near a seam
    PointsByIndex map{};
    std::size_t points = 0;

    FaceHandle start(const Walk& walk) const {
        if (!walk.at) return FaceHandle();
        return Tds::Face_range::s_iterator_to(*static_cast<Tds::Face*>(const_cast<void*>(walk.at)));
    }
    static void stop(Walk& walk, FaceHandle f) { walk.at = f == FaceHandle() ? nullptr : &*f; }
};

Triangulation::Triangulation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Triangulation::~Triangulation() = default;

namespace {

// Inserts the points order[from, to) into dt in that order, each vertex
// told its point's index, each insertion's walk started where the last one
// ended.
void insertInOrder(Delaunay& dt, const PointsByIndex& map, std::vector<int>::const_iterator from,
                   std::vector<int>::const_iterator to) {
    FaceHandle hint;
    // The points lie in the file's order, far apart in memory: each one's
    // coordinates are asked for a few insertions ahead.
    constexpr std::ptrdiff_t kAhead = 8;
    for (auto it = from; it != to; ++it) {
        const int i = *it;
        if (to - it > kAhead) {
            const std::size_t ahead = static_cast<std::size_t>(it[kAhead]) * map.stride;
            __builtin_prefetch(map.x + ahead);
            __builtin_prefetch(map.y + ahead);
        }
        const VertexHandle v = dt.insert(get(map, i), hint);
        // An equal point met again keeps the one inserted first.
        if (v->info().i < 0) v->info().i = i;
        hint = v->face();
    }
}

// Sorts order[from, to) along a space-filling curve, so that each insertion
// starts its walk next to where it ends, and inserts the points into dt.
void insertSorted(Delaunay& dt, const PointsByIndex& map, std::vector<int>::iterator from,
                  std::vector<int>::iterator to) {
    const CGAL::Spatial_sort_traits_adapter_2<Kernel, PointsByIndex> traits(map);
    CGAL::spatial_sort(from, to, traits, CGAL::Hilbert_sort_middle_policy());
    insertInOrder(dt, map, from, to);
}

// Runs job(k) for k in [0, count), each on a thread of its own but the
// first, which runs here. False when any ran out of memory.
template <class Job>
bool onThreads(int count, const Job& job) {
    std::vector<char> failed(static_cast<std::size_t>(count), 0);
    auto guarded = [&](int k) {
        try {
            job(k);
        } catch (const std::bad_alloc&) {
            failed[static_cast<std::size_t>(k)] = 1;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k < count; ++k) {
        try {
            helpers.emplace_back(guarded, k);
        } catch (const std::system_error&) {
            guarded(k);  // no thread to be had: this one does it
        }
    }
    guarded(0);
    for (std::thread& h : helpers) h.join();
    return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

// Whether a face of strip k's triangulation may meet a point of another
// strip: a finite face whose circumcircle comes near another strip's box
// (a point there could lie in it, and the whole triangulation would not
// have the face), or a face outside the hull whose open side a point of
// another box lies on or beyond. Faces that are not are the whole
// triangulation's too; the points of the others are gathered once more.
bool nearSeam(const Delaunay& dt, FaceHandle f, std::size_t k, const std::vector<Box>& boxes) {
    if (dt.is_infinite(f)) {
        const int at = f->index(dt.infinite_vertex());
        const Point& u = f->vertex(Delaunay::ccw(at))->point();
        const Point& v = f->vertex(Delaunay::cw(at))->point();
        const Point& w = dt.mirror_vertex(f, at)->point();
        const CGAL::Orientation inner = CGAL::orientation(u, v, w);
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (b == k) continue;
            const Box& x = boxes[b];
            for (const Point& q : {Point(x.x0, x.y0), Point(x.x1, x.y0), Point(x.x0, x.y1), Point(x.x1, x.y1)})
                if (CGAL::orientation(u, v, q) != inner) return true;
        }
        return false;
    }
    const Point& a = f->vertex(0)->point();
    const Point& b = f->vertex(1)->point();
    const Point& c = f->vertex(2)->point();
    const double bx = b.x() - a.x(), by = b.y() - a.y();
    const double cx = c.x() - a.x(), cy = c.y() - a.y();
    const double bb = bx * bx + by * by, cc = cx * cx + cy * cy;
    const double d = 2 * (bx * cy - by * cx);
    // A sliver's centre is not known well enough to tell: it counts as near.
    if (!(std::fabs(d) > 1e-6 * (bb + cc))) return true;
    const double ux = (cy * bb - by * cc) / d, uy = (bx * cc - cx * bb) / d;
    const double ox = a.x() + ux, oy = a.y() + uy;
    const double r = std::sqrt(ux * ux + uy * uy) * (1 + 1e-6);
    if (!std::isfinite(r) || !std::isfinite(ox) || !std::isfinite(oy)) return true;
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        if (n == k) continue;
        const Box& x = boxes[n];
        const double gx = std::max({x.x0 - ox, 0.0, ox - x.x1});
        const double gy = std::max({x.y0 - oy, 0.0, oy - x.y1});
        if (!(gx * gx + gy * gy > r * r)) return true;
    }
    return false;
}

// Cuts order[from[first], from[first + parts]) into `parts` strips along
// x, halving: the left half's x all below the right half's. The two halves
// of the first cut are cut further each on a thread of its own.
void cutRange(std::vector<int>& order, const PointsByIndex& map, std::vector<std::size_t>& from, std::size_t first,
              std::size_t parts, bool top) {
    if (parts < 2) return;
    auto xOf = [&map](int i) { return map.x[static_cast<std::size_t>(i) * map.stride]; };
    const std::size_t lo = from[first], hi = from[first + parts], left = parts / 2;
    const std::size_t at = lo + (hi - lo) * left / parts;
    std::size_t mid = lo;
    if (at > lo && at < hi) {
        std::nth_element(order.begin() + static_cast<std::ptrdiff_t>(lo), order.begin() + static_cast<std::ptrdiff_t>(at),
                         order.begin() + static_cast<std::ptrdiff_t>(hi), [&](int a, int b) { return xOf(a) < xOf(b); });
        const double cut = xOf(order[at]);
        mid = static_cast<std::size_t>(std::partition(order.begin() + static_cast<std::ptrdiff_t>(lo),
                                                      order.begin() + static_cast<std::ptrdiff_t>(hi),
                                                      [&](int i) { return xOf(i) < cut; }) -
                                       order.begin());
    }
    from[first + left] = mid;
    if (top && parts > 2) {
        if (!onThreads(2, [&](int k) {
                if (k == 0)
                    cutRange(order, map, from, first, left, false);
                else
                    cutRange(order, map, from, first + left, parts - left, false);
            }))
            throw std::bad_alloc();
        return;
    }
    cutRange(order, map, from, first, left, false);
    cutRange(order, map, from, first + left, parts - left, false);
}

// Cuts order (the indices 0..n-1) into strips along x: strip k is
// order[from[k], from[k + 1]), its points' x below the next strip's. Equal
// x stay in one strip, so equal points do. False when a strip would hold
// fewer than three points.
bool cutStrips(std::vector<int>& order, const PointsByIndex& map, std::size_t n, int strips,
               std::vector<std::size_t>& from) {
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    const std::size_t parts = static_cast<std::size_t>(std::max(strips, 1));
    from.assign(parts + 1, 0);
    from[parts] = n;
    cutRange(order, map, from, 0, parts, true);
    for (std::size_t k = 0; k < parts; ++k)
        if (from[k + 1] < from[k] + 3) return false;
    return true;
}

Box boxOf(const PointsByIndex& map, std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
    Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (auto it = from; it != to; ++it) {
        const Point p = get(map, *it);
        box = {std::min(box.x0, p.x()), std::min(box.y0, p.y()), std::max(box.x1, p.x()), std::max(box.y1, p.y())};
    }
    return box;
}

// Whether the points span a triangle: three of them not on one line.
bool spanTriangle(const PointsByIndex& map, std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
    if (to - from < 3) return false;
    const Point p = get(map, *from);
    auto it = from + 1;
    while (it != to && get(map, *it) == p) ++it;
    if (it == to) return false;
    const Point q = get(map, *it);
    for (; it != to; ++it)
        if (CGAL::orientation(p, q, get(map, *it)) != CGAL::COLLINEAR) return true;
    return false;
}

// The points of strip k's faces near a seam, each once.
std::vector<int> pointsNearSeams(const Delaunay& dt, std::size_t k, const std::vector<Box>& boxes) {
    std::vector<int> mine;
    for (auto f = dt.all_faces_begin(); f != dt.all_faces_end(); ++f) {
        if (!nearSeam(dt, f, k, boxes)) continue;
        for (int c = 0; c < 3; ++c)
            if (!dt.is_infinite(f->vertex(c))) mine.push_back(f->vertex(c)->info().i);
    }
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    return mine;
}

// The pieces of a triangulation built in strips.
struct Strips {
    std::vector<std::unique_ptr<Delaunay>>& strips;
    std::vector<Box>& boxes;
    std::vector<int>& nearSeams;
};

// Builds the strips side by side along x and finds the points near their
// seams. False when a strip spans no triangle, or the points near the
// seams do not (the whole is then to be built instead).
bool buildStrips(const Strips& impl, const PointsByIndex& map, std::size_t n, int strips) {
    std::vector<int> order;
    std::vector<std::size_t> from;
    if (!cutStrips(order, map, n, strips, from)) return false;
    const std::size_t count = static_cast<std::size_t>(strips);
    impl.strips.clear();
    for (std::size_t k = 0; k < count; ++k) impl.strips.push_back(std::make_unique<Delaunay>());
    impl.boxes.assign(count, Box{});
    const auto begin = order.begin();
    if (!onThreads(strips, [&](int k) {
            const std::size_t s = static_cast<std::size_t>(k);
            const auto a = begin + static_cast<std::ptrdiff_t>(from[s]), b = begin + static_cast<std::ptrdiff_t>(from[s + 1]);
            impl.boxes[s] = boxOf(map, a, b);
            insertSorted(*impl.strips[s], map, a, b);
        }))
        throw std::bad_alloc();
    for (const auto& strip : impl.strips)
        if (strip->dimension() != 2) return false;
    // The corners of the faces near a seam, each strip's on its thread.
    std::vector<std::vector<int>> seam(count);
    if (!onThreads(strips, [&](int k) {
            const std::size_t s = static_cast<std::size_t>(k);
            seam[s] = pointsNearSeams(*impl.strips[s], s, impl.boxes);
        }))
        throw std::bad_alloc();
    std::vector<int>& near = impl.nearSeams;
    near.clear();
    for (const std::vector<int>& mine : seam) near.insert(near.end(), mine.begin(), mine.end());
    return spanTriangle(map, near.cbegin(), near.cend());
}

}  // namespace

std::unique_ptr<Triangulation> Triangulation::build(const double* x, const double* y, std::size_t stride,
                                                    double scale, std::size_t n, std::size_t* distinct, int strips) {
    if (distinct) *distinct = 0;
    if (n > static_cast<std::size_t>(INT_MAX)) return nullptr;
    try {
        auto impl = std::make_unique<Impl>();
        impl->points = n;
        const PointsByIndex map{x, y, stride, scale};
        impl->map = map;
        if (strips > 1 && buildStrips(Strips{impl->strips, impl->boxes, impl->nearSeams}, map, n, strips)) {
            std::size_t kept = 0;
            for (const auto& strip : impl->strips) kept += strip->number_of_vertices();
            if (distinct) *distinct = kept;
            return std::unique_ptr<Triangulation>(new Triangulation(std::move(impl)));
        }
        impl->strips.clear();
        impl->boxes.clear();
        impl->nearSeams.clear();
        std::vector<int> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
        const CGAL::Spatial_sort_traits_adapter_2<Kernel, PointsByIndex> traits(map);
        auto sortRange = [&traits](std::vector<int>::iterator from, std::vector<int>::iterator to) {
            CGAL::spatial_sort(from, to, traits, CGAL::Hilbert_sort_middle_policy());
        };
        if (n >= kHalvesFrom) {
            // The west and east halves sorted each on a thread of its own.
            const auto middle = order.begin() + static_cast<std::ptrdiff_t>(n / 2);
            std::nth_element(order.begin(), middle, order.end(), [&map](int a, int b) {
                return map.x[static_cast<std::size_t>(a) * map.stride] < map.x[static_cast<std::size_t>(b) * map.stride];
            });
            // Memory running out on the helper must not end the program.
            bool eastFailed = false;
            auto sortEast = [&] {
                try {
                    sortRange(middle, order.end());
                } catch (const std::bad_alloc&) {
                    eastFailed = true;
                }
            };
            std::thread east;
            if (usableCores() < 2) {
                sortEast();  // a second thread would only take turns with this one
            } else {
                try {
                    east = std::thread(sortEast);
                } catch (const std::system_error&) {
                    sortEast();  // no thread to be had: this one does it
                }
            }
            bool westFailed = false;
            try {
                sortRange(order.begin(), middle);
            } catch (const std::bad_alloc&) {
                westFailed = true;
            }
            if (east.joinable()) east.join();
            if (eastFailed || westFailed) return nullptr;
        } else {
            sortRange(order.begin(), order.end());
        }
        insertInOrder(impl->dt, map, order.cbegin(), order.cend());
        if (distinct) *distinct = impl->dt.number_of_vertices();
        if (impl->dt.dimension() != 2) return nullptr;
        return std::unique_ptr<Triangulation>(new Triangulation(std::move(impl)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t Triangulation::pointCount() const { return impl_->points; }
std::vector<bool> Triangulation::keptPoints() const {
    std::vector<bool> kept(impl_->points, false);
    auto mark = [&kept](const Delaunay& dt) {
        for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v)
            kept[static_cast<std::size_t>(v->info().i)] = true;
    };
    if (impl_->strips.empty()) mark(impl_->dt);
    for (const auto& strip : impl_->strips) mark(*strip);
    return kept;
}
int Triangulation::stripCount() const { return std::max(1, static_cast<int>(impl_->strips.size())); }
std::size_t Triangulation::keptCount() const {
    if (impl_->strips.empty()) return impl_->dt.number_of_vertices();
    std::size_t kept = 0;
    for (const auto& strip : impl_->strips) kept += strip->number_of_vertices();
    return kept;
}

Triangulation::Place Triangulation::triangleAt(double x, double y, Walk& walk, int corner[3],
                                               double weight[3]) const {
    const Delaunay& dt = impl_->dt;
    const Point p(x, y);
    Delaunay::Locate_type type;
    int li = 0;
    FaceHandle f = dt.locate(p, type, li, impl_->start(walk));
    Impl::stop(walk, f);
    if (type == Delaunay::OUTSIDE_CONVEX_HULL || type == Delaunay::OUTSIDE_AFFINE_HULL) return Place::Outside;
    if (type == Delaunay::VERTEX) {
        const VertexHandle v = f->vertex(li);
        // A finite triangle around the point names its neighbours.
        Delaunay::Face_circulator around = dt.incident_faces(v), done = around;
        do {
            if (!dt.is_infinite(around)) break;
        } while (++around != done);
        const int at = around->index(v);
        corner[0] = v->info().i;
        corner[1] = around->vertex(Delaunay::ccw(at))->info().i;
        corner[2] = around->vertex(Delaunay::cw(at))->info().i;
        weight[0] = 1;
        weight[1] = weight[2] = 0;
        return Place::OnPoint;
    }
    if (dt.is_infinite(f)) f = f->neighbor(li);  // on a hull edge
    const Point& a = f->vertex(0)->point();
    const Point& b = f->vertex(1)->point();
    const Point& c = f->vertex(2)->point();
    // Solved against the third corner, as a 2 x 2 system.
    const double ax = a.x() - c.x(), ay = a.y() - c.y();
    const double bx = b.x() - c.x(), by = b.y() - c.y();
    const double px = x - c.x(), py = y - c.y();
    const double det = ax * by - bx * ay;
    weight[0] = (by * px - bx * py) / det;
    weight[1] = (ax * py - ay * px) / det;
    weight[2] = 1 - weight[0] - weight[1];
    for (int k = 0; k < 3; ++k) corner[k] = f->vertex(k)->info().i;
    return Place::Inside;
}

Triangulation::Place Triangulation::naturalAt(double x, double y, Walk& walk,
                                              std::vector<std::pair<int, double>>& out) const {
    out.clear();
    const Delaunay& dt = impl_->dt;
    std::vector<std::pair<VertexHandle, double>> found;
    const auto result = CGAL::natural_neighbors_2(dt, Point(x, y), std::back_inserter(found), impl_->start(walk));
    if (!result.third || found.empty() || !(result.second > 0)) return Place::Outside;
    out.reserve(found.size());
    for (const auto& [v, area] : found) out.emplace_back(v->info().i, area / result.second);
    Impl::stop(walk, found.front().first->face());
    return found.size() == 1 ? Place::OnPoint : Place::Inside;
}

Triangulation::Slopes Triangulation::fitSlopes(const double* z, std::size_t zStride) const {
    const Delaunay& dt = impl_->dt;
    Slopes out;
    out.own.assign(impl_->points, {0.0f, 0.0f});
    auto zOf = [&](VertexHandle v) { return z[static_cast<std::size_t>(v->info().i) * zStride]; };
    // The plane of all points, about their mean.
    double mx = 0, my = 0, mz = 0, zMost = 0, extent = 0;
    const double n = static_cast<double>(dt.number_of_vertices());
    for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
        mx += v->point().x() / n;
        my += v->point().y() / n;
        mz += zOf(v) / n;
        zMost = std::max(zMost, std::fabs(zOf(v)));
        extent = std::max({extent, std::fabs(v->point().x()), std::fabs(v->point().y())});
    }
    double sxx = 0, sxy = 0, syy = 0, sxz = 0, syz = 0;
    for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
        const double dx = v->point().x() - mx, dy = v->point().y() - my, dz = zOf(v) - mz;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        sxz += dx * dz;
        syz += dy * dz;
    }
    const double all = sxx * syy - sxy * sxy;
    if (all > 0 && std::isfinite(all)) {
        out.x = (syy * sxz - sxy * syz) / all;
        out.y = (sxx * syz - sxy * sxz) / all;
        if (!std::isfinite(out.x) || !std::isfinite(out.y)) out.x = out.y = 0;
    }
    // A slope is at most about the largest z over the smallest distance
    // between points; over the extent it is at most z over that distance's
    // share of it, which doubles hold to 2^53 and floats to 2^127.
    int ze = 0, ee = 0;
    std::frexp(zMost, &ze);
    std::frexp(extent, &ee);
    out.unit = zMost > 0 && std::isfinite(zMost) ? std::ldexp(1.0, std::clamp(ee - ze, -1000, 1000)) : 1;
    for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
        const Point& p = v->point();
        const double zp = zOf(v);
        double wxx = 0, wxy = 0, wyy = 0, bx = 0, by = 0;
        Delaunay::Vertex_circulator around = dt.incident_vertices(v), done = around;
        do {
            if (dt.is_infinite(around)) continue;
            const double dx = around->point().x() - p.x(), dy = around->point().y() - p.y();
            const double w = 1 / (dx * dx + dy * dy);
            const double dz = zOf(around) - zp;
            wxx += w * dx * dx;
            wxy += w * dx * dy;
            wyy += w * dy * dy;
            bx += w * dx * dz;
            by += w * dy * dz;
        } while (++around != done);
        // The weighted directions are unit vectors: their matrix is near the
        // identity times their count unless they lie along one line.
        const double det = wxx * wyy - wxy * wxy;
        if (!(det > 1e-9 * (wxx + wyy) * (wxx + wyy))) continue;
        const double gx = (wyy * bx - wxy * by) / det, gy = (wxx * by - wxy * bx) / det;
        const double fx = (gx - out.x) * out.unit, fy = (gy - out.y) * out.unit;
        if (!(std::fabs(fx) < 1e38) || !(std::fabs(fy) < 1e38)) continue;
        out.own[static_cast<std::size_t>(v->info().i)] = {static_cast<float>(fx), static_cast<float>(fy)};
    }
    return out;
}

int Triangulation::nearest(double x, double y, Walk& walk) const {
    const VertexHandle v = impl_->dt.nearest_vertex(Point(x, y), impl_->start(walk));
    Impl::stop(walk, v->face());
    return v->info().i;
}

namespace {

// The nodes along one axis of a lattice, in rising order, and where a
// coordinate falls among them.
class Axis {
public:
    explicit Axis(const std::vector<double>& at) : at_(at), n_(static_cast<long long>(at.size())) {
        const double span = n_ > 1 ? at.back() - at.front() : 0;
        per_ = span > 0 && std::isfinite(span) ? static_cast<double>(n_ - 1) / span : 0;
    }
    // The first node at or past v (n when none is).
    long long atOrAfter(double v) const {
        long long i = guess(v);
        while (i > 0 && at_[static_cast<std::size_t>(i - 1)] >= v) --i;
        while (i < n_ && at_[static_cast<std::size_t>(i)] < v) ++i;
        return i;
    }
    // The first node past v.
    long long after(double v) const {
        long long i = guess(v);
        while (i > 0 && at_[static_cast<std::size_t>(i - 1)] > v) --i;
        while (i < n_ && at_[static_cast<std::size_t>(i)] <= v) ++i;
        return i;
    }
    double operator[](long long i) const { return at_[static_cast<std::size_t>(i)]; }

private:
    long long guess(double v) const {
        const double g = (v - at_.front()) * per_;
        if (!(g > 0)) return 0;
        if (g >= static_cast<double>(n_)) return n_;
        return static_cast<long long>(g);
    }
    const std::vector<double>& at_;
    long long n_;
    double per_;  // nodes per unit, 0 when they do not spread
};

struct Lattice {
    Axis xs, ys;
    std::size_t nx;
    const double* z;
    std::size_t zStride;
    double* value;
    std::array<int, 3>* corner;
};

// Lays face f over the nodes of rows [rowFrom, rowTo) it covers (its edges
// and corners included) that no face has taken yet. A node's entry is read
// only once the node is known to lie in f, so threads whose faces cover
// different nodes never touch each other's.
// With takenFirst (one thread only), taken nodes are passed over first.
void layFace(const Lattice& l, FaceHandle f, long long rowFrom, long long rowTo, bool takenFirst = false) {
    const Point& a = f->vertex(0)->point();
    const Point& b = f->vertex(1)->point();
    const Point& c = f->vertex(2)->point();
    const long long c0 = l.xs.atOrAfter(std::min({a.x(), b.x(), c.x()}));
    const long long c1 = l.xs.after(std::max({a.x(), b.x(), c.x()}));
    const long long r0 = std::max(rowFrom, l.ys.atOrAfter(std::min({a.y(), b.y(), c.y()})));
    const long long r1 = std::min(rowTo, l.ys.after(std::max({a.y(), b.y(), c.y()})));
    if (c0 >= c1 || r0 >= r1) return;
    const int ia = f->vertex(0)->info().i, ib = f->vertex(1)->info().i, ic = f->vertex(2)->info().i;
    // The weights solved against the third corner, as triangleAt does.
    const double ax = a.x() - c.x(), ay = a.y() - c.y();
    const double bx = b.x() - c.x(), by = b.y() - c.y();
    const double det = ax * by - bx * ay;
    // Clearly inside or outside by the weights; on the edge, exactly.
    constexpr double kSure = 1e-12;
    for (long long r = r0; r < r1; ++r) {
        const double y = l.ys[r], py = y - c.y();
        for (long long k = c0; k < c1; ++k) {
            const std::size_t at = static_cast<std::size_t>(r) * l.nx + static_cast<std::size_t>(k);
            if (takenFirst && l.corner[at][0] >= 0) continue;
            const double x = l.xs[k], px = x - c.x();
            const double w0 = (by * px - bx * py) / det;
            const double w1 = (ax * py - ay * px) / det;
            const double w2 = 1 - w0 - w1;
            if (w0 < -kSure || w1 < -kSure || w2 < -kSure) continue;
            if (!(w0 > kSure && w1 > kSure && w2 > kSure)) {
                const Point p(x, y);
                if (CGAL::orientation(a, b, p) == CGAL::RIGHT_TURN || CGAL::orientation(b, c, p) == CGAL::RIGHT_TURN ||
                    CGAL::orientation(c, a, p) == CGAL::RIGHT_TURN)
                    continue;
            }
            std::array<int, 3>& taken = l.corner[at];
            if (taken[0] >= 0) continue;
            const int on = x == a.x() && y == a.y() ? ia : x == b.x() && y == b.y() ? ib : x == c.x() && y == c.y() ? ic : -1;
            if (on >= 0) {
                taken = {on, Triangulation::kOnPoint, Triangulation::kOnPoint};
                l.value[at] = l.z[static_cast<std::size_t>(on) * l.zStride];
                continue;
            }
            // A face too flat for its weights leaves the node to its neighbour.
            if (!std::isfinite(w0) || !std::isfinite(w1)) continue;
            taken = {ia, ib, ic};
            l.value[at] = w0 * l.z[static_cast<std::size_t>(ia) * l.zStride] +
                          w1 * l.z[static_cast<std::size_t>(ib) * l.zStride] +
                          w2 * l.z[static_cast<std::size_t>(ic) * l.zStride];
        }
    }
}

}  // namespace

void Triangulation::linearOnto(const double* z, std::size_t zStride, const std::vector<double>& xs,
                               const std::vector<double>& ys, double* value, std::array<int, 3>* corner,
                               int threads) {
    if (xs.empty() || ys.empty()) return;
    const Lattice l{Axis(xs), Axis(ys), xs.size(), z, zStride, value, corner};
    const long long rows = static_cast<long long>(ys.size());
    Impl& m = *impl_;
    if (m.strips.empty()) {
        // Every thread goes through all faces for its band of rows.
        const int bands = static_cast<int>(std::clamp<long long>(threads, 1, rows));
        if (!onThreads(bands, [&](int k) {
                const long long from = rows * k / bands, to = rows * (k + 1) / bands;
                for (auto f = m.dt.finite_faces_begin(); f != m.dt.finite_faces_end(); ++f) layFace(l, f, from, to);
            }))
            throw std::bad_alloc();
        return;
    }
    // The faces away from the seams cover nodes no other strip's do; the
    // triangulation of the points near the seams, made once the strips are
    // gone, then gives the nodes still left. Of its faces, those that are
    // not the whole triangulation's lie over nodes already taken.
    if (!onThreads(static_cast<int>(m.strips.size()), [&](int k) {
            std::unique_ptr<Delaunay>& dt = m.strips[static_cast<std::size_t>(k)];
            for (auto f = dt->finite_faces_begin(); f != dt->finite_faces_end(); ++f)
                if (!nearSeam(*dt, f, static_cast<std::size_t>(k), m.boxes)) layFace(l, f, 0, rows);
            dt.reset();
        }))
        throw std::bad_alloc();
    m.strips.clear();
    m.dt.clear();
    insertSorted(m.dt, m.map, m.nearSeams.begin(), m.nearSeams.end());
    std::vector<int>().swap(m.nearSeams);
    for (auto f = m.dt.finite_faces_begin(); f != m.dt.finite_faces_end(); ++f) layFace(l, f, 0, rows, true);
    m.dt.clear();
}

Triangulation::StripLay Triangulation::layLinearInStrips(const double* x, const double* y, const double* z,
                                                          std::size_t stride, double scale, std::size_t n,
                                                          const std::vector<double>& xs,
                                                          const std::vector<double>& ys, double* value,
                                                          std::array<int, 3>* corner, int strips, int threads) {
    if (strips < 2 || n > static_cast<std::size_t>(INT_MAX) || xs.empty() || ys.empty()) return StripLay::Again;
    const PointsByIndex map{x, y, stride, scale};
    std::vector<int> order;
    std::vector<std::size_t> from;
    if (!cutStrips(order, map, n, strips, from)) return StripLay::Again;
    const std::size_t count = static_cast<std::size_t>(strips);
    const int workers = std::clamp(threads, 1, strips);
    const auto begin = order.begin();
    auto first = [&](std::size_t s) { return begin + static_cast<std::ptrdiff_t>(from[s]); };
    std::vector<Box> boxes(count);
    std::vector<char> spans(count, 0);
    if (!onThreads(workers, [&](int k) {
            for (std::size_t s = static_cast<std::size_t>(k); s < count; s += static_cast<std::size_t>(workers)) {
                boxes[s] = boxOf(map, first(s), first(s + 1));
                spans[s] = spanTriangle(map, first(s), first(s + 1));
            }
        }))
        throw std::bad_alloc();
    if (std::find(spans.begin(), spans.end(), 0) != spans.end()) return StripLay::Again;
    std::fill(value, value + xs.size() * ys.size(), std::numeric_limits<double>::quiet_NaN());
    const Lattice l{Axis(xs), Axis(ys), xs.size(), z, stride, value, corner};
    const long long rows = static_cast<long long>(ys.size());
    std::atomic<bool> again{false};
    std::vector<std::vector<int>> seam(count);
    if (!onThreads(workers, [&](int k) {
            for (std::size_t s = static_cast<std::size_t>(k); s < count && !again;
                 s += static_cast<std::size_t>(workers)) {
                Delaunay dt;
                insertSorted(dt, map, first(s), first(s + 1));
                // Equal points met: their mean is not known yet.
                if (dt.number_of_vertices() != from[s + 1] - from[s] || dt.dimension() != 2) {
                    again = true;
                    return;
                }
                // One pass: a face near a seam gives its corners, any other is laid.
                std::vector<int>& mine = seam[s];
                for (auto f = dt.all_faces_begin(); f != dt.all_faces_end(); ++f) {
                    if (!nearSeam(dt, f, s, boxes)) {
                        if (!dt.is_infinite(f)) layFace(l, f, 0, rows);
                        continue;
                    }
                    for (int c = 0; c < 3; ++c)
                        if (!dt.is_infinite(f->vertex(c))) mine.push_back(f->vertex(c)->info().i);
                }
                std::sort(mine.begin(), mine.end());
                mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
            }
        }))
        throw std::bad_alloc();
    if (again) return StripLay::Again;
    std::vector<int> near;
    for (const std::vector<int>& mine : seam) near.insert(near.end(), mine.begin(), mine.end());
    seam.clear();
    if (!spanTriangle(map, near.cbegin(), near.cend())) return StripLay::Again;
    Delaunay dt;
    insertSorted(dt, map, near.begin(), near.end());
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) layFace(l, f, 0, rows, true);
    return StripLay::Done;
}

}  // namespace gridtint
