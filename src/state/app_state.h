// SPDX-License-Identifier: GPL-3.0-or-later
// The one process-wide record every stage reads and writes: the settings
// (state/settings.h, each group with its start values), the three working
// grids, the palette, the stamps of what each product was built from
// (whence its readiness), strategy selectors, the random generator and the
// last pick.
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
#include "state/settings.h"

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

// The settings a dialog stores as a whole, each with a count of the times
// it was stored: a product built from a group is stale once the group was
// stored again, whatever values it was given (as accepting a dialog has
// always asked for its stages to run again).
enum class SettingsGroup { Grid, Map, Image };
struct SettingsVersions {
    unsigned long long grid = 0;   // the grid description ("Data" dialog)
    unsigned long long map = 0;    // map size, place and sampling
    unsigned long long image = 0;  // colors, scale and palette
    bool operator==(const SettingsVersions&) const = default;
};

// What a map is built from: the data grid's values (dataVersion) and the
// grid description and map settings as last stored.
struct MapInputs {
    unsigned long long data = 0;
    unsigned long long grid = 0;
    unsigned long long map = 0;
    bool operator==(const MapInputs&) const = default;
};

// What an image is built from: the map (its inputs and which build of it)
// and the color settings as last stored.
struct ImageInputs {
    MapInputs map;
    unsigned long long mapBuild = 0;
    unsigned long long image = 0;
    bool operator==(const ImageInputs&) const = default;
};

// Each product's stamp: what it was built from, or nothing while there is
// none (before its first build, or from the start of a build until the
// build succeeded). A product is current when its stamp equals what it
// would be built from now (dataLoaded, mapReady, imageReady below); only
// the stage that builds a product writes its stamp.
struct ProductStamps {
    std::optional<unsigned long long> data;  // dataVersion the load left
    std::optional<MapInputs> map;
    unsigned long long mapBuilds = 0;  // buildMap runs started
    std::optional<ImageInputs> image;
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

struct AppState : Settings {
    // Which of the survey's values the user typed over in the "Data"
    // dialog that stored them (TypedSurvey bits; 0: none, every value as
    // surveyed). A reload of the same file keeps the typed ones.
    unsigned typedSurvey = 0;

    // The equalized scale's edges found in the map by the last buildImage:
    // colorLevels + 1 values, the map's least and greatest finite values at
    // the ends; empty in the other modes or when the map held none.
    std::vector<double> equalEdges;
    // The map's finite bounds as buildMap found them while writing it, so
    // that the equalized scale needs one pass over the map, not two; empty
    // when buildMap did not write the map (or has not finished it).
    std::optional<FiniteBounds> mapBounds;

    // Palette.
    int paletteCount = 0;
    double paletteValues[kPaletteCapacity] = {};
    Color paletteColors[kPaletteCapacity] = {};

    // The names the last load put into the x, y and scale titles.
    std::string headerTitles[3];
    // The map size equal scale fits within: the size chosen for the map,
    // which the fitted size stays in.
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

    // What the products were built from, and how often each settings
    // group was stored; readiness follows from them (dataLoaded, mapReady,
    // imageReady below).
    ProductStamps stamps;
    SettingsVersions settingsVersions;

    // Strategies in force.
    RepairFn repairFn = RepairFn::None;
    // The generator the random repair draws from; startUp seeds it.
    RandomGenerator random;
    SampleFn sampleFn = SampleFn::None;
    ColorFn colorFn = ColorFn::None;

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

// Records that a dialog (or what stands for one) stored a settings group:
// the products built from it are stale.
void noteSettingsStored(AppState& s, SettingsGroup group);

// Readiness, 1 or 0, from the stamps. dataLoaded: dataGrid holds the data
// the survey fields describe, as the last load (or Follow) left it (a value
// changed since, noted by noteDataGridChanged, makes what was built from
// the grid stale, not the grid). mapReady: mapGrid was built from the grid
// as it is and the grid and map settings as last stored. imageReady:
// imageGrid was built from the map of the last buildMap under the color
// settings as last stored, and that map's inputs still hold.
int dataLoaded(const AppState& s);
int mapReady(const AppState& s);
int imageReady(const AppState& s);

// The stamps, written by the stage that builds each product: the grid
// loads and Follow for the data, buildMap for the map, buildImage for the
// image. A build drops its product's stamp when it starts, and stamps the
// product with what it was built from when it succeeds.
void dropDataStamp(AppState& s);
void stampDataLoaded(AppState& s);
void startMapBuild(AppState& s);
void stampMapBuilt(AppState& s);
void dropImageStamp(AppState& s);
void stampImageBuilt(AppState& s);

// Moves the products of from (its data grid with where each node came
// from, its map with its bounds and the shade sampled with it, its image
// with its equalized edges) into
// to, each current in to as it was in from: a chain run on a state of its
// own hands over what it built. from holds none of them afterwards.
void adoptProducts(AppState& to, AppState& from);

// Sets the view window to the survey's bounds (xMin..xMax, yMin..yMax).
void resetViewWindow(AppState& s);

}  // namespace gridtint
