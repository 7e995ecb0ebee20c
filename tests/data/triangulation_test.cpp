// The triangulation built in strips lays the same triangles over a lattice
// as the one built whole, on point sets in general position and on ones
// that are not (a lattice of points, ties on the cuts between strips).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "data/triangulation.h"

namespace gridtint {
namespace {

struct PointSet {
    const char* name;
    std::vector<double> xyz;  // x, y, z of each point
    bool general;             // no four on a circle: the triangles are the same
};

// z is a plane, so that any triangulation gives the same values.
double plane(double x, double y) { return 3 * x - 2 * y + 0.5; }

PointSet randomSet(const char* name, int n, unsigned seed, int shape) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> g(0, 0.05);
    PointSet s{name, {}, true};
    while (static_cast<int>(s.xyz.size()) < 3 * n) {
        double x = u(rng), y = u(rng);
        if (shape == 1) {  // clusters
            const int c = static_cast<int>(u(rng) * 4);
            x = 0.2 + 0.2 * c + g(rng);
            y = 0.5 + (c % 2 ? 0.25 : -0.25) + g(rng);
        } else if (shape == 2 && (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) > 0.25) {
            continue;  // a disc
        } else if (shape == 3) {
            x = std::round(x * 20) / 20;  // many equal x, on every cut
        }
        s.xyz.insert(s.xyz.end(), {x, y, plane(x, y) + (shape == 1 ? 0 : u(rng))});
    }
    return s;
}

PointSet lattice() {
    PointSet s{"a lattice of points", {}, false};
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j) s.xyz.insert(s.xyz.end(), {i * 0.025, j * 0.03, plane(i * 0.025, j * 0.03)});
    return s;
}

struct Laid {
    std::vector<double> value;
    std::vector<std::array<int, 3>> corner;
    int strips = 0;
    std::size_t distinct = 0;
};

Laid lay(const PointSet& p, int strips, const std::vector<double>& xs, const std::vector<double>& ys) {
    Laid l;
    std::unique_ptr<Triangulation> t =
        Triangulation::build(&p.xyz[0], &p.xyz[1], 3, 1.0, p.xyz.size() / 3, &l.distinct, strips);
    EXPECT_TRUE(t);
    if (!t) return l;
    l.strips = t->stripCount();
    l.value.assign(xs.size() * ys.size(), NAN);
    l.corner.assign(l.value.size(), {-1, -1, -1});
    t->linearOnto(&p.xyz[2], 3, xs, ys, l.value.data(), l.corner.data(), strips);
    return l;
}

// The same laid strip by strip, `threads` strips held at a time; strips 0
// when that said Again.
Laid layInTurn(const PointSet& p, int strips, int threads, const std::vector<double>& xs,
               const std::vector<double>& ys) {
    Laid l;
    l.value.assign(xs.size() * ys.size(), -1.0);
    l.corner.assign(l.value.size(), {-1, -1, -1});
    const auto r = Triangulation::layLinearInStrips(&p.xyz[0], &p.xyz[1], &p.xyz[2], 3, 1.0, p.xyz.size() / 3, xs, ys,
                                                    l.value.data(), l.corner.data(), strips, threads);
    l.strips = r == Triangulation::StripLay::Done ? strips : 0;
    l.distinct = p.xyz.size() / 3;
    return l;
}

TEST(Triangulation, StripsLayTheTrianglesOfTheWhole) {
    const PointSet sets[] = {
        randomSet("uniform", 3000, 1, 0),
        randomSet("four clusters", 2000, 2, 1),
        randomSet("a disc", 1500, 3, 2),
        randomSet("x on twenty values", 2000, 4, 3),
        lattice(),
    };
    // The lattice's nodes fall on the points, on their edges and between.
    std::vector<double> xs(97), ys(83);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = -0.05 + 1.1 * static_cast<double>(i) / 96;
    for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = -0.05 + 1.1 * static_cast<double>(i) / 82;
    for (const PointSet& p : sets) {
        SCOPED_TRACE(p.name);
        const Laid whole = lay(p, 1, xs, ys);
        ASSERT_EQ(whole.strips, 1);
        // Built in strips, then laid; and laid strip by strip as they are
        // built (negative: that many strips, two threads).
        for (int strips : {2, 3, 5, -4, -7}) {
            SCOPED_TRACE(::testing::Message() << strips << " strips");
            const Laid parted = strips > 0 ? lay(p, strips, xs, ys) : layInTurn(p, -strips, 2, xs, ys);
            if (strips < 0) strips = -strips;
            EXPECT_EQ(parted.strips, strips);
            EXPECT_EQ(parted.distinct, whole.distinct);
            int differ = 0;
            for (std::size_t k = 0; k < whole.value.size(); ++k) {
                const double a = whole.value[k], b = parted.value[k];
                if (std::isnan(a) || std::isnan(b)) {
                    differ += std::isnan(a) != std::isnan(b);
                    continue;
                }
                // The same triangle, its corners perhaps in another order.
                std::array<int, 3> ca = whole.corner[k], cb = parted.corner[k];
                std::sort(ca.begin(), ca.end());
                std::sort(cb.begin(), cb.end());
                const bool sameTriangle = ca == cb;
                if (p.general && !sameTriangle && ca[0] != Triangulation::kOnPoint) {
                    // A node on an edge may take either side's triangle.
                    int shared = 0;
                    for (int i : ca) shared += std::count(cb.begin(), cb.end(), i) > 0;
                    differ += shared < 2;
                }
                differ += !(std::fabs(a - b) <= 1e-12 * (1 + std::fabs(a)));
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// Strips that would not each span triangles give the whole triangulation:
// a strip whose points all lie on one line, or too few points to cut; laid
// in turn, they say Again.
TEST(Triangulation, StripsThatSpanNoTriangleBuildTheWhole) {
    PointSet line = randomSet("random beyond a line", 400, 6, 0);
    for (double& v : line.xyz) v = v * 0.5 + 0.5;
    for (int i = 0; i < 400; ++i) line.xyz.insert(line.xyz.end(), {0.0, i / 400.0, 1.0});
    const PointSet few{"five points", {0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0.5, 0.5, 5}, true};
    std::vector<double> xs(21), ys(21);
    for (int i = 0; i < 21; ++i) xs[static_cast<std::size_t>(i)] = ys[static_cast<std::size_t>(i)] = i / 20.0;
    // Laid in turn, equal points say Again too: their mean is not known.
    PointSet equal = randomSet("two equal points", 400, 7, 0);
    equal.xyz.insert(equal.xyz.end(), equal.xyz.begin() + 30, equal.xyz.begin() + 33);
    for (const PointSet* p : std::vector<const PointSet*>{&line, &few, &equal}) {
        SCOPED_TRACE(p->name);
        const Laid inTurn = layInTurn(*p, 2, 2, xs, ys);
        EXPECT_EQ(inTurn.strips, 0);
        if (p != &equal) {
            // Refused before anything is written.
            EXPECT_EQ(inTurn.value, std::vector<double>(xs.size() * ys.size(), -1.0));
        }
        const Laid whole = lay(*p, 1, xs, ys);
        const Laid parted = lay(*p, 2, xs, ys);
        if (p == &equal) continue;
        EXPECT_EQ(parted.strips, 1);
        EXPECT_EQ(parted.corner, whole.corner);
        for (std::size_t k = 0; k < whole.value.size(); ++k)
            EXPECT_TRUE(parted.value[k] == whole.value[k] || (std::isnan(parted.value[k]) && std::isnan(whole.value[k])));
    }
}

}  // namespace
}  // namespace gridtint
