#include "data/triangulation.h"

// The one translation unit that includes the triangulation library: its
// headers are heavy, and everything else sees only triangulation.h.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/natural_neighbor_coordinates_2.h>
#include <CGAL/spatial_sort.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>

#include <climits>
#include <algorithm>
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

struct Triangulation::Impl {
    Delaunay dt;
    std::size_t points = 0;

    FaceHandle start(const Walk& walk) const {
        if (!walk.at) return FaceHandle();
        return Tds::Face_range::s_iterator_to(*static_cast<Tds::Face*>(const_cast<void*>(walk.at)));
    }
    static void stop(Walk& walk, FaceHandle f) { walk.at = f == FaceHandle() ? nullptr : &*f; }
};

Triangulation::Triangulation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Triangulation::~Triangulation() = default;

std::unique_ptr<Triangulation> Triangulation::build(const double* x, const double* y, std::size_t stride,
                                                    double scale, std::size_t n, std::size_t* distinct) {
    if (distinct) *distinct = 0;
    if (n > static_cast<std::size_t>(INT_MAX)) return nullptr;
    try {
        auto impl = std::make_unique<Impl>();
        impl->points = n;
        const PointsByIndex map{x, y, stride, scale};
        std::vector<int> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
        // Along a space-filling curve, so that each insertion starts its walk
        // next to where it ends: the west and east halves each on a thread of
        // their own when there are enough points to be worth one.
        const CGAL::Spatial_sort_traits_adapter_2<Kernel, PointsByIndex> traits(map);
        auto sortRange = [&traits](std::vector<int>::iterator from, std::vector<int>::iterator to) {
            CGAL::spatial_sort(from, to, traits, CGAL::Hilbert_sort_middle_policy());
        };
        if (n >= kHalvesFrom) {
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
        FaceHandle hint;
        for (int i : order) {
            const VertexHandle v = impl->dt.insert(get(map, i), hint);
            // An equal point met again keeps the one inserted first.
            if (v->info().i < 0) v->info().i = i;
            hint = v->face();
        }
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
    for (auto v = impl_->dt.finite_vertices_begin(); v != impl_->dt.finite_vertices_end(); ++v)
        kept[static_cast<std::size_t>(v->info().i)] = true;
    return kept;
}
std::size_t Triangulation::keptCount() const { return impl_->dt.number_of_vertices(); }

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

int Triangulation::nearest(double x, double y, Walk& walk) const {
    const VertexHandle v = impl_->dt.nearest_vertex(Point(x, y), impl_->start(walk));
    Impl::stop(walk, v->face());
    return v->info().i;
}

}  // namespace gridtint
