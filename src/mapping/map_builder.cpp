#include "mapping/map_builder.h"

#include <cmath>
#include <vector>

#include "mapping/convert.h"
#include "mapping/row_split.h"
#include "mapping/samplers.h"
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

void fillNearest(AppState& s, const AxisPlan& cols, const AxisPlan& rows) {
    int width = s.mapWidth;
    forRowBands(s.mapHeight, width, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const double* src = s.dataGrid[rows.node[i]];
            double* out = s.mapGrid[i];
            for (int j = 0; j < width; ++j) out[j] = src[cols.node[j]];
        }
    });
}

// The four corner weights of every pixel of one map row, column by column.
struct RowWeights {
    std::vector<double> w00, w01, w10, w11;
    explicit RowWeights(int width) : w00(width), w01(width), w10(width), w11(width) {}
};

// Pure arithmetic over arrays, with no lookups: a loop the compiler can run
// on vector registers, lane by lane with the same IEEE operations.
void weighRow(const AxisPlan& cols, double ey2, double fy2, int width, RowWeights& w) {
    const double* near2 = cols.near2.data();
    const double* far2 = cols.far2.data();
    double* w00 = w.w00.data();
    double* w01 = w.w01.data();
    double* w10 = w.w10.data();
    double* w11 = w.w11.data();
    for (int j = 0; j < width; ++j) {
        CornerWeights cw = cornerWeights(near2[j], far2[j], ey2, fy2);
        w00[j] = cw.w00;
        w01[j] = cw.w01;
        w10[j] = cw.w10;
        w11[j] = cw.w11;
    }
}

void fillWeighted(AppState& s, const AxisPlan& cols, const AxisPlan& rows) {
    int width = s.mapWidth;
    forRowBands(s.mapHeight, width, [&](int first, int end) {
        RowWeights w(width);
        for (int i = first; i < end; ++i) {
            weighRow(cols, rows.near2[i], rows.far2[i], width, w);
            int r = rows.node[i];
            bool up = rows.hasNext[i];
            const double* row0 = s.dataGrid[r];
            const double* row1 = up ? s.dataGrid[r + 1] : row0;
            double* out = s.mapGrid[i];
            for (int j = 0; j < width; ++j) {
                int c = cols.node[j];
                bool right = cols.hasNext[j];
                double z00 = row0[c];
                double z01 = row1[c];
                double z10 = right ? row0[c + 1] : z00;
                double z11 = up && right ? row1[c + 1] : z00;
                CornerWeights cw{w.w00[j], w.w01[j], w.w10[j], w.w11[j]};
                out[j] = blendCorners(cw, z00, z01, z10, z11);
            }
        }
    });
}

// The pixel loop exactly as the messages need it: sample by sample, stopping
// at the first position outside the grid or the first refused sample.
int fillPixelByPixel(AppState& s, Ui& ui) {
    for (int i = 0; i < s.mapHeight; ++i) {
        for (int j = 0; j < s.mapWidth; ++j) {
            double gx, gy, x, y, z;
            if (!mapToGrid(s, j, i, gx, gy)) {
                showMessage(ui, "Error in position map");
                return 0;
            }
            if (!callSampleFn(s, gx, gy, x, y, z)) {
                showMessage(ui, "Error in getting data point");
                return 0;
            }
            s.mapGrid[i][j] = z;
        }
    }
    return 1;
}

// Fills the map through the column and row plans when every pixel is known
// to sample inside the grid; returns false, having written nothing, when not.
bool fillPlanned(AppState& s) {
    std::vector<double> gxs(s.mapWidth), gys(s.mapHeight);
    double unused;
    for (int j = 0; j < s.mapWidth; ++j) mapToGrid(s, j, 0, gxs[j], unused);
    for (int i = 0; i < s.mapHeight; ++i) mapToGrid(s, 0, i, unused, gys[i]);
    bool weighted = s.sampleFn == SampleFn::SampleWeighted;
    AxisPlan cols, rows;
    if (!planAxis(gxs, s.gridNx, weighted, cols) || !planAxis(gys, s.gridNy, weighted, rows)) return false;
    if (weighted) fillWeighted(s, cols, rows);
    else fillNearest(s, cols, rows);
    return true;
}

bool gridMatchesDescription(const AppState& s) {
    return s.dataGrid.present() && s.dataGrid.rows() == s.gridNy && s.dataGrid.cols() == s.gridNx;
}

}  // namespace

int buildMap(AppState& s, Ui& ui) {
    s.mapReady = 0;
    s.imageReady = 0;
    s.sampleFn = samplerFor(s);
    // A grid whose shape differs from the description (the grid settings
    // were edited after the load) is not the data the map would claim to be.
    if (!s.dataLoaded || !gridMatchesDescription(s)) {
        showMessage(ui, "Error : No data");
        return 0;
    }
    if (!ensureMapGrid(s)) {
        showMessage(ui, "Error : no memory for mapping");
        return 0;
    }
    ui.setBusyCursor(true);
    if (!fillPlanned(s) && !fillPixelByPixel(s, ui)) {
        ui.setBusyCursor(false);
        return 0;
    }
    s.mapReady = 1;
    s.imageReady = 0;
    ui.setBusyCursor(false);
    return 1;
}

}  // namespace gridtint
