// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <cmath>
#include <memory>

#include "data/grid_layout.h"
#include "data/grid_proposal.h"
#include "data/reader.h"
#include "data/survey_cache.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// The survey's findings into the state.
void storeInto(const GridScan& f, AppState& s) {
    s.xMin = f.xMin;
    s.xMax = f.xMax;
    s.yMin = f.yMin;
    s.yMax = f.yMax;
    if (f.hasZ()) {
        s.zMin = f.zMin;
        s.zMax = f.zMax;
    }
    s.dx = f.dx;
    s.dy = f.dy;
    s.gridNx = f.gridNx;
    s.gridNy = f.gridNy;
    s.xFirst = f.xFirst;
    s.xDescending = f.xDescending() ? 1 : 0;
    s.yDescending = f.yDescending() ? 1 : 0;
}

StageResult survey(AppState& s, Ui& ui, DataStream& in, SurveyCache& cache) {
    if (s.headerLines > 0) skipHeader(s, in);
    if (in.eof()) return failDataInput(s, ui, "File Error while skipping header");

    const RecordReader records(s);
    double x1, y1, z1;
    if (records.read(in, x1, y1, z1) != 0)
        return failDataRead(s, ui, in, "File Error reading data after header");
    cache.add(finiteOrMissing(z1));
    const bool takeLog = s.takeLog != 0;
    GridScan f = GridScan::first(x1, y1, GridScan::surveyZ(z1, takeLog), s.xFirst);

    double x = x1, y = y1, z = z1;
    int pending = records.read(in, x, y, z);
    int r = 2;
    if (pending == 0) f.second(x);

    // Record r, read whole.
    const auto take = [&](double xr, double yr, double zr) __attribute__((always_inline)) {
        cache.add(finiteOrMissing(zr));
        f.add(xr, yr, zr, takeLog, r);
    };
    // The record count is an int; a file beyond it is refused rather than
    // counted wrong.
    const auto tooMany = [&] {
        storeInto(f, s);
        return failDataInput(s, ui, formatText("More than %d records in the data file", INT_MAX - 1));
    };

    // The record whose read met the end of the file is not used.
    while (!in.eof()) {
        if (pending != 0) {
            storeInto(f, s);
            return failDataRead(s, ui, in, formatText("File error at data line %d \n", r));
        }
        take(x, y, z);
        if (r == INT_MAX) return tooMany();
        // The records the stream holds converted, without a read each: none
        // of them meets the end of the file.
        if (f.hasGrid()) {
            // Past the first row or column only the ranges and the steps
            // can change; a block of records goes through locals.
            const double *xs = nullptr, *ys = nullptr, *zs = nullptr;
            const std::size_t stride = records.stride();
            const std::size_t n = std::min<std::size_t>(records.ready(in, xs, ys, zs), INT_MAX - r);
            cache.addEach(zs, stride, n);
            f.widen(xs, ys, zs, stride, n, takeLog);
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
    storeInto(f, s);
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
        s.gridNy = static_cast<int>(rowsOf(s.dataCount, s.gridNx, s.fillLastRow != 0));
    } else if (s.gridNy != 0) {
        s.gridNx = static_cast<int>(rowsOf(s.dataCount, s.gridNy, s.fillLastRow != 0));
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
