// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "data/grid_proposal.h"
#include "data/reader.h"
#include "data/survey_cache.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// How many rows of `length` records `count` records make: whole rows, and
// with a short last one when it counts.
int rowsOf(int count, int length, bool shortLastRow) {
    return count / length + (shortLastRow && count % length != 0 ? 1 : 0);
}

// Survey values count as different only beyond this tolerance.
bool differs(double a, double b) { return std::fabs(a - b) > 1e-10; }

// What the survey derives, kept in locals while the records stream by so that
// the compiler need not reload them after every value kept for the load.
struct Found {
    double xMin, xMax, yMin, yMax, zMin, zMax, dx, dy;
    int gridNx, gridNy, xFirst;
    double x1, y1;  // the first record's

    // Until a finite z is met the z range is empty (zMin above zMax), and
    // the state keeps the z range it had.
    bool hasZ() const { return zMin <= zMax; }
    // Missing values (nan, inf) are counted as records but stay out of the
    // z range.
    void takeZ(double z) {
        if (isMissing(z)) return;
        if (z < zMin) zMin = z;
        if (z > zMax) zMax = z;
    }

    void storeInto(AppState& s) const {
        s.xMin = xMin;
        s.xMax = xMax;
        s.yMin = yMin;
        s.yMax = yMax;
        if (hasZ()) {
            s.zMin = zMin;
            s.zMax = zMax;
        }
        s.dx = dx;
        s.dy = dy;
        s.gridNx = gridNx;
        s.gridNy = gridNy;
        s.xFirst = xFirst;
        // A step stays negative only for a coordinate that falls from the
        // first record's (an unset one keeps every record at x1).
        s.xDescending = dx < 0 && differs(xMin, x1) ? 1 : 0;
        s.yDescending = dy < 0 && differs(yMin, y1) ? 1 : 0;
    }
};

// Widens the ranges and sets the steps over n records (z as read), with
// them in locals, where the compiler keeps them in registers instead of
// storing them after every record.
void widen(Found& f, const double* xs, const double* ys, const double* zs, std::size_t stride, std::size_t n,
           double x1, double y1, bool takeLog) {
    double xMin = f.xMin, xMax = f.xMax, yMin = f.yMin, yMax = f.yMax, zMin = f.zMin, zMax = f.zMax;
    double dx = f.dx, dy = f.dy;
    for (std::size_t k = 0; k < n; ++k) {
        const double xr = xs[k * stride], yr = ys[k * stride];
        double zr = zs[k * stride];
        if (takeLog) zr = logZ(zr);
        zr = finiteOrMissing(zr);
        // A negative step counts as unset; decreasing coordinates keep
        // setting it.
        if (dx < 0 && differs(xr, x1)) dx = xr - x1;
        if (dy < 0 && differs(yr, y1)) dy = yr - y1;
        // A missing z compares false both ways and so stays out.
        xMin = xr < xMin ? xr : xMin;
        xMax = xr > xMax ? xr : xMax;
        yMin = yr < yMin ? yr : yMin;
        yMax = yr > yMax ? yr : yMax;
        zMin = zr < zMin ? zr : zMin;
        zMax = zr > zMax ? zr : zMax;
    }
    f.xMin = xMin;
    f.xMax = xMax;
    f.yMin = yMin;
    f.yMax = yMax;
    f.zMin = zMin;
    f.zMax = zMax;
    f.dx = dx;
    f.dy = dy;
}

StageResult survey(AppState& s, Ui& ui, DataStream& in, SurveyCache& cache) {
    if (s.headerLines > 0) skipHeader(s, in);
    if (in.eof()) return failDataInput(s, ui, "File Error while skipping header");

    const RecordReader records(s);
    double x1, y1, z1;
    if (records.read(in, x1, y1, z1) != 0)
        return failDataRead(s, ui, in, "File Error reading data after header");
    cache.add(finiteOrMissing(z1));
    z1 = finiteOrMissing(recordZ(s, z1));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Found f{x1, x1, y1, y1, kInf, -kInf, -1.0, -1.0, 0, 0, s.xFirst, x1, y1};
    f.takeZ(z1);

    double x = x1, y = y1, z = z1;
    int pending = records.read(in, x, y, z);
    int r = 2;
    // Which coordinate moves between the first two records decides whether
    // the first full row or the first full column gives the grid size.
    const bool xAlongFirst = pending == 0 && differs(x, x1);

    // Record r, read whole.
    const auto take = [&](double xr, double yr, double zr) __attribute__((always_inline)) {
        cache.add(finiteOrMissing(zr));
        widen(f, &xr, &yr, &zr, 1, 1, x1, y1, s.takeLog);
        if (f.gridNx == 0 && f.gridNy == 0 && differs(xr, x1) && differs(yr, y1)) {
            // The first record off both the first row and the first column
            // is two past the end of the first full row (or column).
            if (xAlongFirst) {
                f.gridNx = r - 2;
                f.xFirst = 1;
            } else {
                f.gridNy = r - 2;
                f.xFirst = 0;
            }
        }
    };
    // The record count is an int; a file beyond it is refused rather than
    // counted wrong.
    const auto tooMany = [&] {
        f.storeInto(s);
        return failDataInput(s, ui, formatText("More than %d records in the data file", INT_MAX - 1));
    };

    // The record whose read met the end of the file is not used.
    while (!in.eof()) {
        if (pending != 0) {
            f.storeInto(s);
            return failDataRead(s, ui, in, formatText("File error at data line %d \n", r));
        }
        take(x, y, z);
        if (r == INT_MAX) return tooMany();
        // The records the stream holds converted, without a read each: none
        // of them meets the end of the file.
        if (f.gridNx != 0 || f.gridNy != 0) {
            // Past the first row or column only the ranges and the steps
            // can change; a block of records goes through locals.
            const double *xs = nullptr, *ys = nullptr, *zs = nullptr;
            const std::size_t stride = records.stride();
            const std::size_t n = std::min<std::size_t>(records.ready(in, xs, ys, zs), INT_MAX - r);
            cache.addEach(zs, stride, n);
            widen(f, xs, ys, zs, stride, n, x1, y1, s.takeLog);
            records.takeReady(in, n);
            r += static_cast<int>(n);
        } else {
            records.readReady(in, [&](double xr, double yr, double zr) {
                if (r == INT_MAX) return false;
                ++r;
                take(xr, yr, zr);
                return true;
            });
        }
        if (r == INT_MAX) return tooMany();
        pending = records.read(in, x, y, z);
        ++r;
    }
    f.storeInto(s);
    s.dataCount = r - 1;
    // The load reads that last record too, when it was read whole.
    if (pending == 0) cache.add(finiteOrMissing(z));
    if (!f.hasZ()) return failDataInput(s, ui, "No finite z value in the data file");

    if (s.proposeGrid) {
        // Points that follow no grid: a grid of about one node each, in the
        // extent's aspect, instead of a row rule that has nothing to find.
        const GridSize g = proposeGridSize(s.dataCount, s.xMin, s.xMax, s.yMin, s.yMax, s.mapWidth, s.mapHeight);
        s.gridNx = g.nx;
        s.gridNy = g.ny;
    } else if (s.gridNx != 0) {
        s.gridNy = rowsOf(s.dataCount, s.gridNx, s.fillLastRow != 0);
    } else if (s.gridNy != 0) {
        s.gridNx = rowsOf(s.dataCount, s.gridNy, s.fillLastRow != 0);
    } else {
        return failDataInput(s, ui,
                    "No grid found in the data file:\n"
                    "no record differs from the first one in both x and y");
    }
    return StageResult::Done;
}

}  // namespace

StageResult surveyDataFile(AppState& s, Ui& ui) { return surveyDataFile(s, ui, memoryRoom()); }

StageResult surveyDataFile(AppState& s, Ui& ui, std::uint64_t keepRoom) {
    s.surveyValues.reset();
    s.loadedReads.survey = {};
    std::string problem = recordLayoutProblem(s);
    if (!problem.empty()) return failDataInput(s, ui, problem);

    DataStream in;
    if (!in.open(s.dataFileName)) return failDataOpen(s, ui);
    in.reportProgressTo(ui);
    prepareDataStream(s, in);
    auto cache = std::make_shared<SurveyCache>();
    cache->start(s, in, keepRoom);
    const StageResult result = survey(s, ui, in, *cache);
    cache->finish(in, result == StageResult::Done);
    if (cache->holdsValues()) s.surveyValues = std::move(cache);
    in.close();
    if (result == StageResult::Done) s.loadedReads.survey = in.lastRead();
    return result;
}

}  // namespace gridtint
