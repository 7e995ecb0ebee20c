// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/grid_loader.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>
#include <thread>

#include "data/reader.h"
#include "data/repair.h"
#include "data/scatter_grid.h"
#include "data/survey_cache.h"
#include "platform/cpu_count.h"
#include "platform/format.h"
#include "state/convert.h"

namespace gridtint {

namespace {

// A load succeeded: the grid holds the data of the file named now, which
// the view's header names from here on, whatever later choices of a file
// that were not loaded put into dataFileName.
void markLoaded(AppState& s) {
    s.loadedFileName = s.dataFileName;
    noteDataGridChanged(s);
    stampDataLoaded(s);
}

// The settings both loads depend on. Failed after the message.
StageResult checkGridSettings(AppState& s, Ui& ui) {
    std::string problem = recordLayoutProblem(s);
    if (!problem.empty()) return failDataInput(s, ui, problem);
    // A zero-sized grid has nothing to fill and would put cellOf at -1.
    if (s.gridNx < 1 || s.gridNy < 1)
        return failDataInput(s, ui, formatText("Grid size must be at least 1 x 1 (now %d x %d)", s.gridNx, s.gridNy));
    return StageResult::Done;
}

// The settings and the grid memory. Failed after the message.
StageResult prepareGrid(AppState& s, Ui& ui) {
    if (checkGridSettings(s, ui) == StageResult::Failed) return StageResult::Failed;
    if (!ensureDataGrid(s)) return failDataInput(s, ui, "Memory allocation failure");
    return StageResult::Done;
}

// Opens the data file and skips its header. Done with `in` at the first
// record; Failed after the message.
StageResult openData(AppState& s, Ui& ui, DataStream& in) {
    if (!in.open(s.dataFileName)) return failDataOpen(s, ui);
    in.reportProgressTo(ui);
    prepareDataStream(s, in);
    if (s.headerLines > 0) skipHeader(s, in);
    if (in.eof()) return failDataInput(s, ui, "File Error while skipping header");
    return StageResult::Done;
}

// Whether a file that ends before record `read` of `cells` leaves a short
// last row (or column) of `length` that fillLastRow makes holes of.
bool shortLastRow(const AppState& s, std::size_t read, std::size_t cells, std::size_t length) {
    return s.fillLastRow != 0 && read < cells && cells - read < length;
}

// Makes the nodes from record `from` on (in file order) holes.
void holesFrom(AppState& s, std::size_t from) {
    const std::size_t nx = static_cast<std::size_t>(s.gridNx), ny = static_cast<std::size_t>(s.gridNy);
    for (std::size_t k = from; k < nx * ny; ++k) {
        if (s.xFirst)
            s.dataGrid.data()[k] = kMissing;
        else
            s.dataGrid[static_cast<int>(k % ny)][static_cast<int>(k / ny)] = kMissing;
    }
}

bool readOrdered(AppState& s, DataStream& in) {
    const int nx = s.gridNx, ny = s.gridNy;
    const RecordReader records(s);
    double x, y, z;
    std::size_t read = 0;
    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The end of the file within the last row leaves holes where fillLastRow
    // asks for them; any other failed read fails the load.
    const auto ended = [&] {
        if (!in.eof() || !shortLastRow(s, read, cells, static_cast<std::size_t>(s.xFirst ? nx : ny))) return false;
        holesFrom(s, read);
        return true;
    };
    if (s.xFirst) {
        for (int r = 0; r < ny; ++r) {
            double* row = s.dataGrid[r];
            for (int c = 0; c < nx; ++c, ++read) {
                if (records.read(in, x, y, z) != 0) return ended();
                row[c] = finiteOrMissing(recordZ(s, z));
            }
        }
    } else {
        for (int c = 0; c < nx; ++c)
            for (int r = 0; r < ny; ++r, ++read) {
                if (records.read(in, x, y, z) != 0) return ended();
                s.dataGrid[r][c] = finiteOrMissing(recordZ(s, z));
            }
    }
    return true;
}

// The logarithm on values taken over as the grid, which the survey kept as
// they were read.
void applyTakeLog(AppState& s) {
    if (!s.takeLog) return;
    double* grid = s.dataGrid.data();
    const std::size_t cells = static_cast<std::size_t>(s.gridNx) * static_cast<std::size_t>(s.gridNy);
    for (std::size_t i = 0; i < cells; ++i) grid[i] = recordZ(s, grid[i]);
}

// readOrdered from the values the survey kept, copied into the grid: the
// same cells get the same values, and the records the file lacks fail the
// load at the same place.
bool takeOrdered(AppState& s, SurveyCache& cache) {
    const std::size_t nx = static_cast<std::size_t>(s.gridNx), ny = static_cast<std::size_t>(s.gridNy);
    const std::size_t cells = nx * ny;
    const std::size_t held = cache.size();
    const bool enough = held >= cells;
    const bool takeLog = s.takeLog != 0;
    double* grid = s.dataGrid.data();
    // Records in file order: along rows when x varies first, else down columns.
    std::size_t r = 0, c = 0;
    cache.drain([&](const double* v, std::size_t n, std::size_t first) {
        if (first >= cells) return;
        n = std::min(n, cells - first);
        if (s.xFirst) {
            double* out = grid + first;
            if (takeLog) {
                for (std::size_t i = 0; i < n; ++i) out[i] = recordZ(s, v[i]);
            } else {
                std::copy(v, v + n, out);
            }
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            grid[r * nx + c] = takeLog ? recordZ(s, v[i]) : v[i];
            if (++r == ny) {
                r = 0;
                ++c;
            }
        }
    });
    if (!enough && shortLastRow(s, held, cells, s.xFirst ? nx : ny)) {
        holesFrom(s, held);
        return true;
    }
    return enough;
}

// The grid read in file order, turned so that it is true to its axes: a
// file that runs down x (or y) filled its columns (rows) from the top, and
// they are reversed, so that column 0 holds xMin and row 0 yMin, as the
// samplers, the point box and the contours take it. The step of a reversed
// axis is then its node step, positive, instead of the survey's difference
// of the last record from the first.
void orientToAxes(AppState& s) {
    const int nx = s.gridNx, ny = s.gridNy;
    if (s.xDescending && nx > 1) {
        for (int r = 0; r < ny; ++r) std::reverse(s.dataGrid[r], s.dataGrid[r] + nx);
        s.dx = (s.xMax - s.xMin) / (nx - 1);
    }
    if (s.yDescending && ny > 1) {
        for (int r = 0, t = ny - 1; r < t; ++r, --t) std::swap_ranges(s.dataGrid[r], s.dataGrid[r] + nx, s.dataGrid[t]);
        s.dy = (s.yMax - s.yMin) / (ny - 1);
    }
}

// Places every record read before the end of the file; false on a record
// that cannot be read before that end.
bool placeRecords(AppState& s, DataStream& in, int& overwrites) {
    overwrites = 0;
    double x = 0, y = 0, z = 0;
    int pending = readDataRecord(s, in, x, y, z);
    while (!in.eof()) {
        if (pending != 0) return false;
        int row, col;
        // A missing z places nothing: its cell stays empty for the repair.
        if (std::isfinite(z) && cellOf(s, x, y, row, col)) {
            double& cell = s.dataGrid[row][col];
            if (!isEmptyCell(cell)) ++overwrites;
            cell = z;
        }
        pending = readDataRecord(s, in, x, y, z);
    }
    return true;
}

// A binned grid's node c lies at x = xMin + c * w, w = (xMax - xMin) /
// (gridNx - 1), as cellOf places the records; the surveyed steps (the gap
// between the first records) say nothing about scattered points. The
// samplers report positions by dx and dy, so they become the node steps. A
// single node keeps the whole range as its step, which leaves the view's
// zoom a measure.
void useCellSteps(AppState& s) {
    s.dx = binnedStep(s.xMin, s.xMax, s.gridNx);
    s.dy = binnedStep(s.yMin, s.yMax, s.gridNy);
}

StageResult runRepair(AppState& s, Ui& ui) {
    int passes, empty;
    {
        BusyCursor busy(ui);
        passes = repairPasses(repairGridOf(s), s.repairFn, s.random, s.repairLoops);
        empty = countEmptyCells(s);
    }
    showMessage(ui, formatText("%d empty points after %d repair loops", empty, passes));
    if (empty != 0) return StageResult::Failed;
    markLoaded(s);
    s.dataCount = s.gridNx * s.gridNy;
    useCellSteps(s);
    return StageResult::Done;
}

// Every record read before the end of the file with a finite x, y and z
// (z after takeLog), numbered in file order; false on a record that cannot
// be read before that end. `unplaced` counts the records whose x or y is not
// finite.
bool readPoints(AppState& s, DataStream& in, std::vector<GriddedPoint>& points, long long& unplaced) {
    unplaced = 0;
    double x = 0, y = 0, z = 0;
    long long record = 0;
    int pending = readDataRecord(s, in, x, y, z);
    while (!in.eof()) {
        if (pending != 0) return false;
        // A missing z places nothing, as in the binned load.
        if (!std::isfinite(x) || !std::isfinite(y))
            ++unplaced;
        else if (std::isfinite(z))
            points.push_back({x, y, z, record, 1});
        ++record;
        pending = readDataRecord(s, in, x, y, z);
    }
    return true;
}

const char* methodName(int method) {
    return method == static_cast<int>(GridMethod::Natural) ? "Natural neighbour interpolation"
                                                           : "Linear interpolation";
}

// What the gridding left out or merged, in one message; empty when nothing.
std::string scatterReport(const ScatterOutcome& o, long long unplaced) {
    std::string text;
    if (o.duplicates > 0)
        text = formatText("%lld duplicate points (same x and y) averaged into %lld", o.duplicates, o.merged);
    if (unplaced > 0) {
        if (!text.empty()) text += "\n";
        text += formatText("%lld records without a finite x and y left out", unplaced);
    }
    return text;
}

}  // namespace

std::shared_ptr<GridOrigin> binnedOrigin(const AppState& s) {
    auto o = std::make_shared<GridOrigin>();
    o->rows = s.gridNy;
    o->cols = s.gridNx;
    const std::size_t cells = std::size_t(s.gridNx) * std::size_t(s.gridNy);
    o->origin.resize(cells);
    const double* grid = s.dataGrid.data();
    for (std::size_t i = 0; i < cells; ++i) o->origin[i] = isEmptyCell(grid[i]) ? NodeOrigin::Repaired : NodeOrigin::DataPoint;
    return o;
}

namespace {

// The start of the loads that place records by their x and y: nothing of
// the last grid counts any more, and the grid is ready to be written.
StageResult startPlacedLoad(AppState& s, Ui& ui) {
    s.surveyValues.reset();
    s.loadedReads.grid = {};
    s.gridOrigin.reset();
    // The grid is written from here on: what was built from it is stale.
    dropDataStamp(s);
    noteDataGridChanged(s);
    return prepareGrid(s, ui);
}

}  // namespace

StageResult loadGridScattered(AppState& s, Ui& ui) {
    if (startPlacedLoad(s, ui) == StageResult::Failed) return StageResult::Failed;
    DataStream in;
    if (openData(s, ui, in) == StageResult::Failed) return StageResult::Failed;
    std::vector<GriddedPoint> points;
    long long unplaced = 0;
    ScatterOutcome outcome;
    auto origin = std::make_shared<GridOrigin>();
    {
        // The message of a failed read is shown while the wait cursor is still on.
        BusyCursor busy(ui);
        bool read = false;
        try {
            read = readPoints(s, in, points, unplaced);
        } catch (const std::bad_alloc&) {
            return failDataInput(s, ui, "Memory allocation failure");
        }
        if (!read) return failDataRead(s, ui, in, "Data reading error");
        in.close();
        s.loadedReads.grid = in.lastRead();
        const ScatterTarget target{s.gridNx, s.gridNy, s.xMin, s.xMax, s.yMin, s.yMax};
        const int threads = usableCores(8);
        outcome = gridScattered(std::move(points), target, static_cast<GridMethod>(s.gridMethod), s.gapDistance,
                                s.dataGrid.data(), *origin, threads);
        if (outcome.status == ScatterStatus::NoMemory) return failDataInput(s, ui, "Memory allocation failure");
        if (outcome.status == ScatterStatus::NoTriangle)
            return failDataInput(
                s, ui,
                formatText("%s needs three points not all on one line: the file has %lld distinct points with "
                           "a finite x, y and z",
                           methodName(s.gridMethod), outcome.distinct));
    }
    const std::string report = scatterReport(outcome, unplaced);
    if (!report.empty()) showMessage(ui, report);
    s.gridOrigin = std::move(origin);
    markLoaded(s);
    useCellSteps(s);
    return StageResult::Done;
}

StageResult loadGridOrdered(AppState& s, Ui& ui) {
    // The picture built before stays current until this load succeeds.
    dropDataStamp(s);
    s.loadedReads.grid = {};
    s.gridOrigin.reset();
    // The values of the survey serve only while the settings and the file
    // are the ones surveyed; the header then skips as it did for the survey.
    // Whatever happens, the state holds none of them afterwards.
    std::shared_ptr<SurveyCache> cache = std::move(s.surveyValues);
    if (cache && !cache->fitsSettings(s)) cache.reset();
    if (checkGridSettings(s, ui) == StageResult::Failed) return StageResult::Failed;
    DataStream in;
    if (cache) {
        if (!in.open(s.dataFileName)) return failDataOpen(s, ui);
        if (!cache->serves(s, in)) {
            cache.reset();
            in.close();
        }
    }
    // In the grid's own order the values are the grid: taken over, with no
    // second block allocated beside them (nor written, nor cleared).
    const std::size_t cells = static_cast<std::size_t>(s.gridNx) * static_cast<std::size_t>(s.gridNy);
    bool takenOver = false;
    if (cache && s.xFirst && cache->size() >= cells) {
        takenOver = s.dataGrid.adoptAs(s.gridNy, s.gridNx, cache->take(cells));
        cache.reset();
    }
    if (!takenOver) {
        if (!ensureDataGrid(s)) {
            if (!cache) return failDataInput(s, ui, "Memory allocation failure");
            // The values stand in the grid's way: the file is read again.
            cache.reset();
            if (!ensureDataGrid(s)) return failDataInput(s, ui, "Memory allocation failure");
        }
        if (!cache) {
            in.close();
            if (openData(s, ui, in) == StageResult::Failed) return StageResult::Failed;
        }
    }
    // The message of a failed read is shown while the wait cursor is still on.
    BusyCursor busy(ui);
    bool read = true;
    if (takenOver)
        applyTakeLog(s);
    else
        read = cache ? takeOrdered(s, *cache) : readOrdered(s, in);
    if (!read) return failDataRead(s, ui, in, "Data reading error");
    in.close();
    // Values the survey kept were read by the survey.
    s.loadedReads.grid = takenOver || cache ? s.loadedReads.survey : in.lastRead();
    orientToAxes(s);
    markLoaded(s);
    return StageResult::Done;
}

StageResult loadGridBinned(AppState& s, Ui& ui) {
    if (startPlacedLoad(s, ui) == StageResult::Failed) return StageResult::Failed;
    std::fill(s.dataGrid.data(), s.dataGrid.data() + std::size_t(s.gridNx) * std::size_t(s.gridNy),
              EMPTY_CELL);
    DataStream in;
    if (openData(s, ui, in) == StageResult::Failed) return StageResult::Failed;
    int overwrites = 0;
    {
        // The message of a failed read is shown while the wait cursor is still on.
        BusyCursor busy(ui);
        if (!placeRecords(s, in, overwrites)) return failDataRead(s, ui, in, "Data reading error");
        in.close();
        s.loadedReads.grid = in.lastRead();
    }

    const int empty = countEmptyCells(s);
    s.gridOrigin = binnedOrigin(s);
    const std::string question = formatText("GridPoints(Empty,Overwitten,Total)=(%d,%d,%d), Continue",
                                            empty, overwrites, s.gridNx * s.gridNy);
    if (ui.messageBox(question, Buttons::YesNo) != Answer::Yes) return StageResult::Failed;
    if (empty == 0) {
        markLoaded(s);
        useCellSteps(s);
        return StageResult::Done;
    }
    return runRepair(s, ui);
}

StageResult loadGrid(AppState& s, Ui& ui) {
    resetViewWindow(s);  // a new grid is first seen whole
    if (s.gridMethod == static_cast<int>(GridMethod::Linear) || s.gridMethod == static_cast<int>(GridMethod::Natural))
        return loadGridScattered(s, ui);
    // Only the binned load can place records that do not follow the grid.
    return s.useRepair ? loadGridBinned(s, ui) : loadGridOrdered(s, ui);
}

namespace {

// The nearest of `nodes` nodes spread evenly from lo to hi, the ends on the
// bounds; a zero-wide range (NaN quotient) and a single node give 0.
int nearestNode(double v, double lo, double hi, int nodes) {
    int i = truncToInt((v - lo) * (nodes - 1) / (hi - lo) + 0.5);
    if (i < 0) i = 0;
    if (i >= nodes) i = nodes - 1;
    return i;
}

}  // namespace

double binnedStep(double lo, double hi, int nodes) { return nodes > 1 ? (hi - lo) / (nodes - 1) : hi - lo; }

int cellOf(const AppState& s, double x, double y, int& row, int& col) {
    if (x > s.xMax || x < s.xMin || y > s.yMax || y < s.yMin) return 0;
    // A coordinate that is not a number lies in no cell (it would pass the
    // bound test above and land in cell 0).
    if (std::isnan(x) || std::isnan(y)) return 0;
    // The first and last nodes sit on the bounds, so that a regular grid
    // binned at its own size keeps every record in its own cell.
    col = nearestNode(x, s.xMin, s.xMax, s.gridNx);
    row = nearestNode(y, s.yMin, s.yMax, s.gridNy);
    return 1;
}

int countEmptyCells(const AppState& s) {
    const int rows = std::min(s.gridNy, s.dataGrid.rows());
    const int cols = std::min(s.gridNx, s.dataGrid.cols());
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        const double* row = s.dataGrid[r];
        for (int c = 0; c < cols; ++c)
            if (isEmptyCell(row[c])) ++n;
    }
    return n;
}

}  // namespace gridtint
