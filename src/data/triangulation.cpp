#include "data/triangulation.h"

// The one translation unit that includes the triangulation library: its
// headers are heavy, and everything else sees only triangulation.h.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/natural_neighbor_coordinates_2.h>

#include <climits>
#include <new>

namespace gridtint {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;
using Point = Kernel::Point_2;
using FaceHandle = Delaunay::Face_handle;
using VertexHandle = Delaunay::Vertex_handle;

}  // namespace

struct Triangulation::Impl {
    Delaunay dt;
    std::vector<VertexHandle> vertices;  // by point index; null for a repeated point

    FaceHandle start(const Walk& walk) const {
        if (walk.point < 0 || static_cast<std::size_t>(walk.point) >= vertices.size()) return FaceHandle();
        const VertexHandle v = vertices[static_cast<std::size_t>(walk.point)];
        return v == VertexHandle() ? FaceHandle() : v->face();
    }
};

Triangulation::Triangulation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Triangulation::~Triangulation() = default;

std::unique_ptr<Triangulation> Triangulation::build(const double* x, const double* y, std::size_t n) {
    if (n < 3 || n > static_cast<std::size_t>(INT_MAX)) return nullptr;
    try {
        auto impl = std::make_unique<Impl>();
        std::vector<std::pair<Point, int>> points;
        points.reserve(n);
        for (std::size_t i = 0; i < n; ++i) points.emplace_back(Point(x[i], y[i]), static_cast<int>(i));
        // The library sorts the points along a space-filling curve first, so
        // that each insertion starts its walk next to where it ends.
        impl->dt.insert(points.begin(), points.end());
        if (impl->dt.dimension() != 2) return nullptr;
        std::vector<std::pair<Point, int>>().swap(points);
        impl->vertices.assign(n, VertexHandle());
        for (auto v = impl->dt.finite_vertices_begin(); v != impl->dt.finite_vertices_end(); ++v)
            impl->vertices[static_cast<std::size_t>(v->info())] = v;
        return std::unique_ptr<Triangulation>(new Triangulation(std::move(impl)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t Triangulation::pointCount() const { return impl_->vertices.size(); }
bool Triangulation::kept(std::size_t i) const {
    return i < impl_->vertices.size() && impl_->vertices[i] != VertexHandle();
}
std::size_t Triangulation::keptCount() const { return impl_->dt.number_of_vertices(); }

Triangulation::Place Triangulation::triangleAt(double x, double y, Walk& walk, int corner[3],
                                               double weight[3]) const {
    const Delaunay& dt = impl_->dt;
    const Point p(x, y);
    Delaunay::Locate_type type;
    int li = 0;
    FaceHandle f = dt.locate(p, type, li, impl_->start(walk));
    if (type == Delaunay::OUTSIDE_CONVEX_HULL || type == Delaunay::OUTSIDE_AFFINE_HULL) {
        if (f != FaceHandle()) {
            // Keep the walk near: a finite corner of the face reached.
            for (int k = 0; k < 3; ++k)
                if (!dt.is_infinite(f->vertex(k))) walk.point = f->vertex(k)->info();
        }
        return Place::Outside;
    }
    if (type == Delaunay::VERTEX) {
        const VertexHandle v = f->vertex(li);
        // A finite triangle around the point names its neighbours.
        Delaunay::Face_circulator around = dt.incident_faces(v), done = around;
        do {
            if (!dt.is_infinite(around)) break;
        } while (++around != done);
        const int at = around->index(v);
        corner[0] = v->info();
        corner[1] = around->vertex(Delaunay::ccw(at))->info();
        corner[2] = around->vertex(Delaunay::cw(at))->info();
        weight[0] = 1;
        weight[1] = weight[2] = 0;
        walk.point = corner[0];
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
    for (int k = 0; k < 3; ++k) corner[k] = f->vertex(k)->info();
    walk.point = corner[0];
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
    for (const auto& [v, area] : found) out.emplace_back(v->info(), area / result.second);
    walk.point = out.front().first;
    return found.size() == 1 ? Place::OnPoint : Place::Inside;
}

int Triangulation::nearest(double x, double y, Walk& walk) const {
    const VertexHandle v = impl_->dt.nearest_vertex(Point(x, y), impl_->start(walk));
    walk.point = v->info();
    return walk.point;
}

}  // namespace gridtint
