// The Delaunay triangulation of scattered points in the plane, and the two
// interpolations read from it: linear within a triangle, and natural
// neighbour (Sibson) coordinates. Points are named by their index in the
// arrays the triangulation was built from.
//
// It does not read files, merge duplicate points or know about grids
// (scatter_grid.h does). The library behind it stays in its one source
// file, so that it can be swapped without touching the callers.
//
// Threads: build() sorts a large point set's two halves on a second thread
// of its own, which has ended when it returns; afterwards the triangulation
// is only read, and any number of threads may query it at once, each with a
// Walk of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace gridtint {

class Triangulation {
public:
    // Where the last query ended: the start of the next one's walk, which
    // is short when the points asked for lie near each other.
    struct Walk {
        const void* at = nullptr;
    };

    // How a place lies in the triangulation.
    enum class Place { Outside, Inside, OnPoint };

    // The triangulation of the n points (x[i * stride] * scale, y[i * stride]
    // * scale), which must be finite. Of equal points one is kept
    // (keptPoints() says which). nullptr when they span no triangle: fewer
    // than three distinct, or all on one line, or no memory. `distinct`,
    // when given, is set to the number of distinct points (0 when memory
    // ran out).
    static std::unique_ptr<Triangulation> build(const double* x, const double* y, std::size_t stride, double scale,
                                                std::size_t n, std::size_t* distinct = nullptr);
    ~Triangulation();
    Triangulation(const Triangulation&) = delete;
    Triangulation& operator=(const Triangulation&) = delete;

    // The triangle holding (x, y): its corners' indices and the barycentric
    // weights of (x, y) in it (summing to 1, the last being 1 minus the
    // others). Outside the convex hull nothing is written. On a point, that
    // point is corner 0 with weight 1 (the others of a triangle around it
    // with weight 0). On an edge, a triangle of the hull's side.
    Place triangleAt(double x, double y, Walk& walk, int corner[3], double weight[3]) const;

    // The natural neighbours of (x, y) with their Sibson weights (summing
    // to 1), in out (cleared first). Outside the hull out stays empty.
    Place naturalAt(double x, double y, Walk& walk, std::vector<std::pair<int, double>>& out) const;

    // The index of a point nearest to (x, y).
    int nearest(double x, double y, Walk& walk) const;

    std::size_t pointCount() const;
    // Which points are corners of the triangulation: false for all but one
    // of equal points.
    std::vector<bool> keptPoints() const;
    // How many points are corners.
    std::size_t keptCount() const;

private:
    struct Impl;
    explicit Triangulation(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridtint
