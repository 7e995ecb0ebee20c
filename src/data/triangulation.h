// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <array>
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
    //
    // With strips > 1 it is built as that many strips side by side, each on
    // a thread of its own, and the few points near their seams once more:
    // made for linearOnto, the only query it then answers besides
    // keptPoints and keptCount (triangleAt, naturalAt and nearest need
    // strips of 1). Where the strips would not each span triangles, it is
    // built whole.
    static std::unique_ptr<Triangulation> build(const double* x, const double* y, std::size_t stride, double scale,
                                                std::size_t n, std::size_t* distinct = nullptr, int strips = 1);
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

    // The slope of z at every point: the plane through the point that fits
    // its neighbours' values best, each weighted by one over its squared
    // distance (least squares); where the neighbours span no plane, the
    // slope of the plane that fits all points.
    struct Slopes {
        // The plane fitting all points, in the triangulation's scale.
        double x = 0, y = 0;
        // Each point's own less the plane's, as floats times `unit` (a power
        // of two, so that slopes of any size fit): a plane's points keep
        // their slope to the last digit. 0 for points not kept.
        std::vector<std::array<float, 2>> own;
        double unit = 1;
        double xAt(std::size_t i) const { return x + own[i][0] / unit; }
        double yAt(std::size_t i) const { return y + own[i][1] / unit; }
    };
    Slopes fitSlopes(const double* z, std::size_t zStride) const;

    // build in strips and linearOnto at once, holding no more than
    // `threads` strips at a time: each is laid over the lattice and freed as
    // soon as it is built; nodes outside the hull become NaN. Again, with
    // value and corner to be filled anew (corner as linearOnto takes it),
    // when the points hold equal ones (whose merged values the lay would
    // have to wait for) or cannot be cut into strips that each span
    // triangles. Nothing is written before every strip is known to span
    // one, so once anything is, the points do.
    enum class StripLay { Done, Again };
    static StripLay layLinearInStrips(const double* x, const double* y, const double* z, std::size_t stride,
                                      double scale, std::size_t n, const std::vector<double>& xs,
                                      const std::vector<double>& ys, double* value, std::array<int, 3>* corner,
                                      int strips, int threads);

    // What linearOnto writes for a node on a point: {point, kOnPoint, kOnPoint}.
    static constexpr int kOnPoint = -2;
    // The linear interpolation at every node (c, r) = (xs[c], ys[r]) of a
    // lattice (xs and ys each in rising order, in the triangulation's scale)
    // of the values z[i * zStride]: value[r * xs.size() + c] and the
    // triangle it came from in corner[...] (its three points; a node on a
    // point names it alone, with kOnPoint twice). Nodes outside the convex
    // hull are left as they were, and corner must come in as {-1, -1, -1}
    // everywhere. Every triangle is laid over the nodes it covers, on up to
    // `threads` threads (each strip on its own). A node on an edge takes
    // one of the two triangles: the value is the same. Built in strips, it
    // takes the triangulation apart as it goes, to hold no more memory than
    // it did: afterwards only pointCount answers.
    void linearOnto(const double* z, std::size_t zStride, const std::vector<double>& xs,
                    const std::vector<double>& ys, double* value, std::array<int, 3>* corner, int threads);

    std::size_t pointCount() const;
    // Which points are corners of the triangulation: false for all but one
    // of equal points.
    std::vector<bool> keptPoints() const;
    // How many points are corners.
    std::size_t keptCount() const;
    // How many strips it was built in: 1 when whole.
    int stripCount() const;

private:
    struct Impl;
    explicit Triangulation(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridtint
