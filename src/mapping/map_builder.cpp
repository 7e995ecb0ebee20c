// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/map_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/convert.h"
#include "mapping/equal_scale.h"
#include "mapping/pick.h"
#include "mapping/row_split.h"
#include "mapping/samplers.h"
#include "mapping/shading.h"
#include "mapping/vector_clones.h"
#include "mapping/weighted_blend.h"

namespace gridtint {

namespace {

// What one map column (or row) needs from the grid, worked out once: the
// node index, the squared offsets to the node and to the next one, and
// whether a next node exists.
struct AxisPlan {
    std::vector<int> node;
    std::vector<double> near2, far2;
    std::vector<char> hasNext;
};

// Fills the plan of one axis from its fractional positions; false when some
// position or node lies outside the grid, in which case the pixel loop must
// run pixel by pixel to report the first failure where it happens.
bool planAxis(const std::vector<double>& pos, int nodes, bool weighted, AxisPlan& plan) {
    std::size_t n = pos.size();
    plan.node.resize(n);
    plan.near2.resize(n);
    plan.far2.resize(n);
    plan.hasNext.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        double g = pos[k];
        if (!(g >= 0 && g < static_cast<double>(nodes))) return false;
        int node = weighted ? truncToInt(g) : truncToInt(g + 0.5);
        if (node < 0 || node >= nodes) return false;
        double e = std::fabs(g - node);
        plan.node[k] = node;
        plan.near2[k] = e * e;
        plan.far2[k] = (1 - e) * (1 - e);
        plan.hasNext[k] = node + 1 < nodes;
    }
    return true;
}

// Each band's finite bounds, merged once every band is done. A row's bounds
// are taken right after it is written, while it is still in the cache.
class BandBounds {
public:
    explicit BandBounds(int rows) : slots_(static_cast<std::size_t>(std::max(rows, 0))) {}
    FiniteBounds& slot(int firstRow) { return slots_[static_cast<std::size_t>(firstRow)]; }
    FiniteBounds merged() const {
        FiniteBounds all;
        for (const FiniteBounds& b : slots_) all.merge(b);
        return all;
    }

private:
    std::vector<FiniteBounds> slots_;
};

FiniteBounds fillNearest(AppState& s, const AxisPlan& cols, const AxisPlan& rows) {
    int width = s.mapWidth;
    const bool shaded = s.shadeMap.present();
    BandBounds bounds(s.mapHeight);
    forRowBands(s.mapHeight, width, [&](int first, int end) {
        FiniteBounds& b = bounds.slot(first);
        // A map row repeats the row before it when both take the same grid
        // row: its bounds are that row's, counted again.
        FiniteBounds row;
        for (int i = first; i < end; ++i) {
            const double* src = std::as_const(s.dataGrid)[rows.node[i]];
            double* out = s.mapGrid[i];
            const bool newRow = i == first || rows.node[i] != rows.node[i - 1];
            if (shaded && newRow) {
                // The shade is taken in the same pass, by the same index.
                const float* shadeSrc = std::as_const(s.shadeGrid)[rows.node[i]];
                float* shadeOut = s.shadeMap[i];
                for (int j = 0; j < width; ++j) {
                    const int c = cols.node[j];
                    out[j] = src[c];
                    shadeOut[j] = shadeSrc[c];
                }
            } else {
                for (int j = 0; j < width; ++j) out[j] = src[cols.node[j]];
                if (shaded) {
                    float* shadeOut = s.shadeMap[i];
                    std::copy(shadeOut - width, shadeOut, shadeOut);
                }
            }
            if (newRow) {
                row = FiniteBounds{};
                addFiniteBounds(out, width, row);
            }
            b.merge(row);
        }
    });
    return bounds.merged();
}

// Columns are weighed and blended a chunk at a time, so that a chunk's
// weights are still in the nearest cache when they are used.
constexpr int kChunk = 512;

// The four corner weights of the pixels of one chunk.
struct ChunkWeights {
    double w00[kChunk], w01[kChunk], w10[kChunk], w11[kChunk];
};

// Pure arithmetic over arrays, with no lookups: a loop the compiler can run
// on vector registers.
GRIDTINT_VECTOR_CLONES
void weighChunk(const double* __restrict near2, const double* __restrict far2, double ey2, double fy2,
                int count, double* __restrict w00, double* __restrict w01, double* __restrict w10,
                double* __restrict w11) {
    for (int j = 0; j < count; ++j) {
        CornerWeights cw = cornerWeights(near2[j], far2[j], ey2, fy2);
        w00[j] = cw.w00;
        w01[j] = cw.w01;
        w10[j] = cw.w10;
        w11[j] = cw.w11;
    }
}

// What a weighted map row does with the grid's shade: nothing (no shading),
// blends it with the tests a missing node needs, or without them (every
// node shade finite).
enum class RowShade { None, WithHoles, Finite };

template <RowShade Shade>
inline void shadePixel(const CornerWeights& cw, float z00, float z01, float z10, float z11, float* out) {
    if constexpr (Shade == RowShade::Finite) *out = static_cast<float>(blendFiniteCorners(cw, z00, z01, z10, z11));
    else if constexpr (Shade == RowShade::WithHoles) *out = static_cast<float>(blendCorners(cw, z00, z01, z10, z11));
}

// One map row of the weighted map. Node columns never decrease along the
// row, so the columns with a right-hand neighbour come first (before
// `inner`); in a row with an upper neighbour those blend four distinct
// nodes without a test, the rest substitute the lower-left node.
// Finite: every cell of the grid is finite, so the blend needs no test for
// missing values. The grid's shade, when there is one, is blended into
// shadeOut in the same pass, with the same weights and nodes.
template <bool Finite, RowShade Shade>
void blendRow(const AppState& s, const AxisPlan& cols, const AxisPlan& rows, int i, int inner,
              ChunkWeights& w, double* out, float* shadeOut) {
    const auto blend = Finite ? blendFiniteCorners : blendCorners;
    int width = s.mapWidth;
    int r = rows.node[i];
    bool up = rows.hasNext[i];
    const double* row0 = s.dataGrid[r];
    const double* row1 = up ? s.dataGrid[r + 1] : row0;
    const float* shade0 = Shade == RowShade::None ? nullptr : s.shadeGrid[r];
    // No arithmetic on the null row of a map without a shade.
    const float* shade1 = Shade != RowShade::None && up ? shade0 + s.gridNx : shade0;
    for (int j0 = 0; j0 < width; j0 += kChunk) {
        int count = std::min(kChunk, width - j0);
        weighChunk(cols.near2.data() + j0, cols.far2.data() + j0, rows.near2[i], rows.far2[i], count, w.w00,
                   w.w01, w.w10, w.w11);
        int fourNodes = up ? std::clamp(inner - j0, 0, count) : 0;
        const int* node = cols.node.data() + j0;
        for (int k = 0; k < fourNodes; ++k) {
            int c = node[k];
            CornerWeights cw{w.w00[k], w.w01[k], w.w10[k], w.w11[k]};
            out[j0 + k] = blend(cw, row0[c], row1[c], row0[c + 1], row1[c + 1]);
            // Without a shade there is no shade row to read (shade0 is null).
            if constexpr (Shade != RowShade::None)
                shadePixel<Shade>(cw, shade0[c], shade1[c], shade0[c + 1], shade1[c + 1], shadeOut + j0 + k);
        }
        for (int k = fourNodes; k < count; ++k) {
            int c = node[k];
            bool right = cols.hasNext[j0 + k];
            double z00 = row0[c];
            double z01 = row1[c];
            double z10 = right ? row0[c + 1] : z00;
            double z11 = up && right ? row1[c + 1] : z00;
            CornerWeights cw{w.w00[k], w.w01[k], w.w10[k], w.w11[k]};
            out[j0 + k] = blend(cw, z00, z01, z10, z11);
            if constexpr (Shade != RowShade::None) {
                const float h00 = shade0[c], h01 = shade1[c];
                const float h10 = right ? shade0[c + 1] : h00;
                const float h11 = up && right ? shade1[c + 1] : h00;
                shadePixel<Shade>(cw, h00, h01, h10, h11, shadeOut + j0 + k);
            }
        }
    }
}

template <bool Finite>
void blendRowShaded(const AppState& s, const AxisPlan& cols, const AxisPlan& rows, int i, int inner,
                    ChunkWeights& w, double* out, float* shadeOut, RowShade shade) {
    switch (shade) {
        case RowShade::None: blendRow<Finite, RowShade::None>(s, cols, rows, i, inner, w, out, shadeOut); break;
        case RowShade::WithHoles:
            blendRow<Finite, RowShade::WithHoles>(s, cols, rows, i, inner, w, out, shadeOut);
            break;
        case RowShade::Finite: blendRow<Finite, RowShade::Finite>(s, cols, rows, i, inner, w, out, shadeOut); break;
    }
}

FiniteBounds fillWeighted(AppState& s, const AxisPlan& cols, const AxisPlan& rows) {
    int inner = 0;
    while (inner < s.mapWidth && cols.hasNext[inner]) ++inner;
    const bool finite = std::as_const(s.dataGrid).allFinite();
    const bool shaded = s.shadeMap.present();
    const RowShade shade = !shaded                                      ? RowShade::None
                           : std::as_const(s.shadeGrid).allFinite() ? RowShade::Finite
                                                                      : RowShade::WithHoles;
    BandBounds bounds(s.mapHeight);
    forRowBands(s.mapHeight, s.mapWidth, [&](int first, int end) {
        auto weights = std::make_unique<ChunkWeights>();
        FiniteBounds& b = bounds.slot(first);
        for (int i = first; i < end; ++i) {
            float* shadeOut = shaded ? s.shadeMap[i] : nullptr;
            if (finite)
                blendRowShaded<true>(s, cols, rows, i, inner, *weights, s.mapGrid[i], shadeOut, shade);
            else
                blendRowShaded<false>(s, cols, rows, i, inner, *weights, s.mapGrid[i], shadeOut, shade);
            addFiniteBounds(s.mapGrid[i], s.mapWidth, b);
        }
    });
    return bounds.merged();
}

// The shade of one pixel by the sampler's own rule, for the map that is
// filled pixel by pixel.
float shadeAtPosition(const AppState& s, double gx, double gy) {
    const bool weighted = s.sampleFn == SampleFn::SampleWeighted;
    const int c = weighted ? truncToInt(gx) : truncToInt(gx + 0.5);
    const int r = weighted ? truncToInt(gy) : truncToInt(gy + 0.5);
    if (r < 0 || r >= s.gridNy || c < 0 || c >= s.gridNx) return static_cast<float>(kMissing);
    const double z00 = s.shadeGrid[r][c];
    if (!weighted) return static_cast<float>(z00);
    const double ex = std::fabs(gx - c), ey = std::fabs(gy - r);
    const bool up = r + 1 < s.gridNy, right = c + 1 < s.gridNx;
    const double z01 = up ? s.shadeGrid[r + 1][c] : z00;
    const double z10 = right ? s.shadeGrid[r][c + 1] : z00;
    const double z11 = up && right ? s.shadeGrid[r + 1][c + 1] : z00;
    const CornerWeights cw = cornerWeights(ex * ex, (1 - ex) * (1 - ex), ey * ey, (1 - ey) * (1 - ey));
    return static_cast<float>(blendCorners(cw, z00, z01, z10, z11));
}

// The pixel loop exactly as the messages need it: sample by sample, stopping
// at the first position outside the grid or the first refused sample.
StageResult fillPixelByPixel(AppState& s, Ui& ui) {
    for (int i = 0; i < s.mapHeight; ++i) {
        for (int j = 0; j < s.mapWidth; ++j) {
            double gx, gy, x, y, z;
            if (!mapToGrid(s, j, i, gx, gy)) {
                showMessage(ui, "Error in position map");
                return StageResult::Failed;
            }
            if (!callSampleFn(s, gx, gy, x, y, z)) {
                showMessage(ui, "Error in getting data point");
                return StageResult::Failed;
            }
            s.mapGrid[i][j] = z;
            if (s.shadeMap.present()) s.shadeMap[i][j] = shadeAtPosition(s, gx, gy);
        }
    }
    return StageResult::Done;
}

// Fills the map through the column and row plans when every pixel is known
// to sample inside the grid, and records its bounds; returns false, having
// written nothing, when not.
bool fillPlanned(AppState& s) {
    std::vector<double> gxs(s.mapWidth), gys(s.mapHeight);
    double unused;
    for (int j = 0; j < s.mapWidth; ++j) mapToGrid(s, j, 0, gxs[j], unused);
    for (int i = 0; i < s.mapHeight; ++i) mapToGrid(s, 0, i, unused, gys[i]);
    bool weighted = s.sampleFn == SampleFn::SampleWeighted;
    AxisPlan cols, rows;
    if (!planAxis(gxs, s.gridNx, weighted, cols) || !planAxis(gys, s.gridNy, weighted, rows)) return false;
    s.mapBounds = weighted ? fillWeighted(s, cols, rows) : fillNearest(s, cols, rows);
    return true;
}

// With shading asked for, the grid's shade (computed only when the grid or
// a shading setting changed) and a map-sized grid for the pixels' shade;
// without, neither map shade. False when memory runs out.
bool prepareShade(AppState& s) {
    if (!shadingWanted(s)) {
        s.shadeMap.release();
        return true;
    }
    if (!ensureShade(s)) return false;
    if (s.shadeMap.rows() == s.mapHeight && s.shadeMap.cols() == s.mapWidth && s.shadeMap.present()) return true;
    return s.shadeMap.allocate(s.mapHeight, s.mapWidth);
}

}  // namespace

StageResult buildMap(AppState& s, Ui& ui) {
    startMapBuild(s);
    s.shadeMapReady = 0;
    s.mapBounds.reset();
    s.sampleFn = samplerFor(s);
    // A grid whose shape differs from the description (the grid settings
    // were edited after the load) is not the data the map would claim to be.
    if (!dataLoaded(s) || !dataGridMatches(s)) {
        showMessage(ui, "Error : No data");
        return StageResult::Failed;
    }
    applyEqualScale(s);
    if (!ensureMapGrid(s)) {
        showMessage(ui, "Error : no memory for mapping");
        return StageResult::Failed;
    }
    BusyCursor busy(ui);
    // Another file's relief that no longer fits the grid (other data were
    // loaded since) is not shaded with as if it did.
    if (shadingWanted(s) && s.reliefGrid.present() && !reliefFits(s)) {
        const std::string name = s.reliefFileName;
        dropRelief(s);
        showMessage(ui, reliefMismatchText(name));
    }
    if (!prepareShade(s)) {
        showMessage(ui, "Error : no memory for shading");
        return StageResult::Failed;
    }
    if (!fillPlanned(s) && fillPixelByPixel(s, ui) == StageResult::Failed) return StageResult::Failed;
    stampMapBuilt(s);
    s.shadeMapReady = s.shadeMap.present() ? 1 : 0;
    // The pick stays on its data point in the map just built.
    followPick(s);
    return StageResult::Done;
}

}  // namespace gridtint
