// SPDX-License-Identifier: GPL-3.0-or-later
// The one process-wide record every stage reads and writes: settings with
// their start values, survey results, the three working grids, the palette,
// readiness flags, strategy selectors, file names and the last pick.
//
// It does not load, build or paint anything; the stages in data/, mapping/
// and display/ do, and talk to each other only through this record.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.h"
#include "state/finite_bounds.h"
#include "state/grid.h"
#include "state/grid_origin.h"
#include "state/random.h"

namespace gridtint {

inline constexpr double EMPTY_CELL = -9999.0;

// True when a cell holds the empty marker (within 1e-10).
inline bool isEmptyCell(double v) {
    double d = v + 9999.0;
    return (d < 0 ? -d : d) < 1e-10;
}

// A missing value is NaN in the data grid and the map, apart from
// EMPTY_CELL: the repair fills empty cells, never missing ones, and a
// missing map value has no level and takes noDataColor.
inline constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
inline bool isMissing(double v) { return v != v; }
// A z read from the data file as the grids keep it: one that is not finite
// (nan, inf) is missing.
inline double finiteOrMissing(double z) { return std::isfinite(z) ? z : kMissing; }

// Selectors of the interchangeable strategies. None means "not chosen yet".
enum class RepairFn { None, FillFirstFound, FillAverage, FillRandom };
enum class SampleFn { None, SampleNearest, SampleWeighted };
enum class ColorFn { None, ColorPalette, ColorBW, ColorGray, ColorRgbRamp, ColorRgbBands };

inline constexpr int kPaletteCapacity = 256;

class SurveyCache;  // data/survey_cache.h

// The bits of AppState::typedSurvey.
enum TypedSurvey : unsigned {
    kTypedDataCount = 1u << 0,
    kTypedXMin = 1u << 1,
    kTypedXMax = 1u << 2,
    kTypedYMin = 1u << 3,
    kTypedYMax = 1u << 4,
    kTypedZMin = 1u << 5,
    kTypedZMax = 1u << 6,
    kTypedDx = 1u << 7,
    kTypedDy = 1u << 8,
    kTypedGridNx = 1u << 9,
    kTypedGridNy = 1u << 10,
    kTypedXFirst = 1u << 11,
};

// What one read of the data file took from it: the bytes from its start
// that were read, and their digest (data/byte_digest.h). bytes < 0: no
// such read, or one whose bytes were not counted (through a decompressor).
struct FileRead {
    long long bytes = -1;
    std::uint64_t digest = 0;
    bool known() const { return bytes >= 0; }
    bool operator==(const FileRead&) const = default;
};

// The reads the data shown were made from: the survey's (its ranges, steps
// and count) and the load's (the grid; the survey's own when the load took
// the values the survey kept). Whoever goes on from the shown data without
// loading it again (Follow file) compares them with what the file holds.
struct LoadedReads {
    FileRead survey, grid;
};

// What a held shade grid was computed from (shading.h).
struct ShadeStamp {
    bool valid = false;
    unsigned long long version = 0;
    const double* cells = nullptr;
    int nx = 0, ny = 0;
    double dx = 0, dy = 0;
    int method = 0, multi = 0;
    double azimuth = 0, altitude = 0, zFactor = 0, scale = 0;
    // Taken from reliefGrid (at reliefVersion) rather than dataGrid.
    bool relief = false;
    unsigned long long reliefVersion = 0;
};

// The map size equal scale fits within, and the size it last set.
struct EqualScaleBox {
    int boxWidth = 0, boxHeight = 0;
    int shownWidth = 0, shownHeight = 0;
};

// Export image's choices, kept for the session only (not in the
// configuration file): the view or a figure; the PNG's resolution (0 the
// screen's pixels; 1, 2, 3 for 1, 2 or 4 pixels a view pixel; 4 a width in
// centimetres at a DPI); the SVG and PDF page's width in points (0: 0.75 a
// view pixel).
struct ExportChoices {
    int figure = 0;
    int resolution = 0;
    double widthCm = 8.5;
    double dpi = 300;
    double points = 0;
};

struct AppState {
    // Data file settings.
    int columnCount = 4;
    int xColumn = 1;
    int yColumn = 2;
    int zColumn = 3;
    int headerLines = 1;
    int autoProcess = 1;
    // How the file's fields are told apart: 0 the white space of the
    // numbers alone, records running across lines; 1 comma, 2 semicolon,
    // 3 tab, 4 one or more blanks, each with one record a line, quoted
    // fields, label columns and missing-value markers. Numbers with a
    // decimal comma where decimalComma is set (not with 0).
    int fieldSeparator = 0;
    int decimalComma = 0;
    // A z equal to noDataValue is missing where useNoData is set.
    int useNoData = 0;
    double noDataValue = -9999.0;
    // Every Open fills the data file settings from the file's own layout.
    int detectLayout = 0;
    // The survey of records that form no grid proposes a grid size from
    // their count and extent instead of the 1 x N its row rule would give
    // (layout detection sets it with grid repair for scattered points).
    int proposeGrid = 0;
    // A last row (or column) that the file holds in part counts as a row
    // whose missing nodes are holes, instead of being left out.
    int fillLastRow = 0;

    // Survey results and grid description.
    int dataCount = 0;
    double xMin = 0, xMax = 0;
    double yMin = 0, yMax = 0;
    double zMin = 0, zMax = 0;
    double dx = 0, dy = 0;
    int gridNx = 0;
    int gridNy = 0;
    int xFirst = 0;
    // Whether x (y) decreases along the file, as the last survey found it
    // (the first record that differs from the first one in x lies below
    // it): the ordered load then lays each record where its coordinates
    // say, column 0 at xMin and row 0 at yMin, as for a file that rises.
    int xDescending = 0, yDescending = 0;
    int takeLog = 0;
    // Which of the survey's values above the user typed over in the "Data"
    // dialog that stored them (TypedSurvey bits; 0: none, every value as
    // surveyed). A reload of the same file keeps the typed ones.
    unsigned typedSurvey = 0;

    // Grid loading and repair.
    int useRepair = 0;
    int repairMode = 0;
    int repairLoops = 32;
    // How scattered points become the grid (GridMethod): 0 the binned load
    // above, 1 linear on their Delaunay triangulation, 2 natural neighbour.
    // gapDistance > 0 leaves nodes farther than it from every point without
    // data (0: off). showOrigin adds where a value came from to the point
    // box and the readout of a binned grid too (the two methods always do).
    int gridMethod = 0;
    double gapDistance = 0;
    int showOrigin = 0;

    // Map settings.
    int mapWidth = 512;
    int mapHeight = 512;
    int mapLeft = 400;
    int mapTop = 50;
    int smoothing = 0;
    int invertLevels = 0;

    // Color settings.
    int displayMode = 3;
    int colorLevels = 255;
    int bwThreshold = 128;
    double colorBalance = 1.0;
    int rgbOrder = 0;
    int rgbSlope = 0;
    int rgbSet = 1;
    int autoColorRange = 1;
    double colorZmin = 0.0;
    double colorZmax = 10.0;
    double maskValue = 31.0;
    Color maskColor = 0xFFFFFF;
    // Settings beyond the seven lines of the configuration file.
    Color noDataColor = 0xFFFFFF;
    // Color scale: 0 linear, 1 logarithmic, 2 equalized; a diverging centre;
    // the automatic range's percentile (0: minimum and maximum).
    int scaleMode = 0;
    int useCentre = 0;
    double colorCentre = 0.0;
    int autoRangePercent = 0;
    // What the automatic range makes of the z range when no percentile is
    // in force: 0 narrows it by a tenth at each end, 1 takes it whole; 2
    // asks for the percentile (a percentile above 0 is in force under 0 as
    // well, as it always was, but not under 1).
    int autoRangeKind = 0;
    // The equalized scale's edges found in the map by the last buildImage:
    // colorLevels + 1 values, the map's least and greatest finite values at
    // the ends; empty in the other modes or when the map held none.
    std::vector<double> equalEdges;
    // The map's finite bounds as buildMap found them while writing it, so
    // that the equalized scale needs one pass over the map, not two; empty
    // when buildMap did not write the map (or has not finished it).
    std::optional<FiniteBounds> mapBounds;

    // The data rectangle the map shows; every load resets it to the survey's
    // bounds, and a side that is not increasing stands for the whole survey.
    double viewX1 = 0, viewX2 = 0;
    double viewY1 = 0, viewY2 = 0;

    // Shaded relief of the data grid blended into the image (shading.h):
    // off at start. shadeMethod 0 Horn's, 1 Zevenbergen and Thorne's; the
    // light's azimuth in degrees clockwise from north and its altitude
    // above the horizon; the z factor (vertical exaggeration) and the
    // horizontal scale (map units of x and y per unit of z, as 111120 for
    // degrees over metres); shadeMulti the four-light shade in place of
    // the one light; shadeBlend 0 the shade alone in gray, 1 multiply, 2
    // overlay, 3 soft light; shadeStrength 0 (the unshaded colors) to 1.
    int shading = 0;
    int shadeMethod = 0;
    double shadeAzimuth = 315;
    double shadeAltitude = 45;
    double shadeZFactor = 1;
    double shadeScale = 1;
    int shadeMulti = 0;
    int shadeBlend = 1;
    double shadeStrength = 1;

    // Contour lines over the map: how many levels (0: none) and their color.
    int contourCount = 0;
    Color contourColor = 0x000000;

    // Palette.
    int paletteCount = 0;
    double paletteValues[kPaletteCapacity] = {};
    Color paletteColors[kPaletteCapacity] = {};

    // Axes and color scale.
    int showFrame = 1;
    int showTicks = 1;
    int showLabels = 1;
    int showScale = 1;
    int showCapturePoints = 0;
    int hTickCount = 5;
    int vTickCount = 5;
    int hTickSize = 15;
    int vTickSize = 15;
    int hLabelDecimals = 2;
    int vLabelDecimals = 2;
    int hLabelShiftX = 10;
    int hLabelShiftY = 15;
    int vLabelShiftX = 50;
    int vLabelShiftY = 5;
    int scaleLength = 250;
    int scaleWidth = 30;
    int scaleLevels = 5;
    int scaleDecimals = 2;
    // Ticks and scale labels at round values (1, 2 or 5 times a power of
    // ten), as many as the map's size has room for, and contour levels at
    // round values; off keeps the evenly spaced ticks of the counts above.
    int roundTicks = 0;
    // Mark the values beyond the color range: a triangle at each end of the
    // scale that the map's values go past, in that end's color, and "below
    // the color range" or "above the color range" beside the level of a
    // point that lies there.
    int markClipping = 0;
    // Titles: a line over the map, one under the bottom axis, one over the
    // left axis and one over the color scale; an empty title is not drawn.
    std::string plotTitle;
    std::string xTitle;
    std::string yTitle;
    std::string scaleTitle;
    // Titles from the file's header names: on a load, the x, y and scale
    // titles that are empty, or still hold the names the last load put
    // there, take the names the header gives the x, y and z fields (empty
    // when it gives none); a title typed over is kept. Off at start.
    int titlesFromHeader = 0;
    // The names the last load put into the x, y and scale titles.
    std::string headerTitles[3];
    // Equal scale on both axes: 0 off, 1 a data unit as long across as up,
    // 2 the same with x counted times the cosine of the mean latitude. The
    // box is the size chosen for the map, which the fitted size stays in.
    int equalScale = 0;
    EqualScaleBox equalScaleBox;
    ExportChoices exportChoices;

    // Working grids; each records the size it was allocated with.
    Grid<double> dataGrid;
    Grid<double> mapGrid;
    Grid<Color> imageGrid;
    // The shade of every data grid node (NaN at a missing one), what it was
    // computed from, and the shade of every map pixel, sampled by the last
    // buildMap that shaded (shadeMapReady then 1).
    Grid<float> shadeGrid;
    ShadeStamp shadeStamp;
    Grid<float> shadeMap;
    int shadeMapReady = 0;
    // Counts the loads and updates that changed dataGrid's values, so that
    // what is computed from the grid can tell whether it still holds.
    unsigned long long dataVersion = 0;
    // The relief the shade is taken from when it is another file's
    // ("Shade by...", shade_by.h): that file's grid, read as the shown data
    // were, its name, and the grid's size and bounds when it was read. Empty
    // when the shade is the shown data's own. Not kept in the configuration:
    // like the data file itself, it is read again by asking for it.
    Grid<double> reliefGrid;
    std::string reliefFileName;
    int reliefNx = 0, reliefNy = 0;
    double reliefBounds[4] = {};  // xMin, xMax, yMin, yMax
    unsigned long long reliefVersion = 0;

    // The z values the last survey read, for the ordered load after it to
    // take instead of reading the file again; empty when it kept none or
    // they were taken or dropped. Only the survey and the loads use it, and
    // a load gives the same grid with or without it. A shared_ptr for its
    // deleter, which lets this header leave the type incomplete; the state
    // is never copied, so nothing shares it.
    std::shared_ptr<SurveyCache> surveyValues;
    // What the survey and the load behind dataGrid read (see LoadedReads);
    // every survey and every load sets its own, unknown when it failed.
    LoadedReads loadedReads;
    // Where each node of dataGrid came from, when the load that made it
    // knows (grid_origin.h); null after an ordered load, whose nodes are
    // all data points (or missing values). Every load replaces it.
    std::shared_ptr<const GridOrigin> gridOrigin;

    // Readiness flags.
    int dataLoaded = 0;
    int mapReady = 0;
    int imageReady = 0;

    // Strategies in force.
    RepairFn repairFn = RepairFn::None;
    // The generator the random repair draws from; startUp seeds it.
    RandomGenerator random;
    SampleFn sampleFn = SampleFn::None;
    ColorFn colorFn = ColorFn::None;

    // File names.
    std::string dataFileName = "test3col.dat";
    std::string configFileName = "default.gcnf";
    std::string paletteFileName;
    // The file whose data the last successful grid load read; empty before one.
    std::string loadedFileName;

    // Last click on the map.
    int pickValid = 0;
    int pickScreenX = 0;
    int pickScreenY = 0;
    int pickMapX = 0;
    int pickMapY = 0;
    // The file lines of the points the pick's triangle names, found when the
    // click was taken (-1 where a line could not be found); empty when the
    // pick names none.
    std::vector<long long> pickLines;
    // The data point the pick stands for; the cell above follows it as the
    // map is built for other views and data (mapping/pick.h).
    double pickDataX = 0;
    double pickDataY = 0;

    AppState() = default;
    // There is exactly one record per session; copying it would duplicate
    // grids of hundreds of megabytes by accident.
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;
};

// Make the grid the wanted size. An unchanged size keeps the grid and its
// contents and returns 1. Otherwise the old grid is released and a new one
// allocated; on failure (no memory, a negative size, or a byte count that
// does not fit in 32 bits) no grid is held, 0 x 0 is recorded and 0 is
// returned. Contents after a fresh allocation are unspecified.
int ensureDataGrid(AppState& s);   // gridNy x gridNx
int ensureMapGrid(AppState& s);    // mapHeight x mapWidth
int ensureImageGrid(AppState& s);  // mapHeight x mapWidth

// Records that dataGrid's values changed: whatever was computed from the
// grid before is stale.
inline void noteDataGridChanged(AppState& s) { ++s.dataVersion; }

// Sets the view window to the survey's bounds (xMin..xMax, yMin..yMax).
void resetViewWindow(AppState& s);

}  // namespace gridtint
