#include "state/config.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/cfile.h"
#include "platform/format.h"
#include "platform/replace_file.h"
#include "platform/scan_int.h"
#include "state/random.h"

namespace gridtint {

namespace {

// n whole numbers as "%d %d ... %d" reads them (saturated beyond the int
// range); true when all of them converted.
bool readInts(std::FILE* f, int* v, int n) {
    for (int k = 0; k < n; ++k)
        if (scanInt(f, v[k]) != 1) return false;
    return true;
}

// The white space a line's closing "\n" skips.
void skipSpace(std::FILE* f) { (void)std::fscanf(f, " "); }

// Reads one line's worth of values; true when all of them converted.
bool readLine1(std::FILE* f, AppState& s) {
    int v[5];
    if (!readInts(f, v, 5)) return false;
    skipSpace(f);
    s.columnCount = v[0], s.xColumn = v[1], s.yColumn = v[2], s.zColumn = v[3], s.headerLines = v[4];
    return true;
}

bool readLine2(std::FILE* f, AppState& s) {
    int v[6];
    if (!readInts(f, v, 6)) return false;
    skipSpace(f);
    s.mapWidth = v[0], s.mapHeight = v[1], s.mapLeft = v[2], s.mapTop = v[3];
    s.smoothing = v[4], s.invertLevels = v[5];
    return true;
}

bool readLine3(std::FILE* f, AppState& s) {
    double zmax, zmin;
    if (std::fscanf(f, "%lf %lf", &zmax, &zmin) != 2) return false;
    s.colorZmax = zmax, s.colorZmin = zmin;
    return true;
}

bool readLine4(std::FILE* f, AppState& s) {
    int v[5];
    double balance;
    if (!readInts(f, v, 5) || std::fscanf(f, "%lf\n", &balance) != 1) return false;
    s.colorLevels = v[0], s.bwThreshold = v[1], s.displayMode = v[2], s.rgbOrder = v[3], s.rgbSlope = v[4];
    s.colorBalance = balance;
    return true;
}

bool readFour(std::FILE* f, int& a, int& b, int& c, int& d) {
    int v[4];
    if (!readInts(f, v, 4)) return false;
    skipSpace(f);
    a = v[0], b = v[1], c = v[2], d = v[3];
    return true;
}

}  // namespace

StageResult readConfig(AppState& s) {
    CFile f = openRead(s.configFileName);
    if (!f) return StageResult::Failed;
    std::FILE* in = f.get();
    // Line by line; the first short line stops the read.
    const bool whole = readLine1(in, s) && readLine2(in, s) && readLine3(in, s) && readLine4(in, s) &&
                       readFour(in, s.hTickCount, s.vTickCount, s.hTickSize, s.vTickSize) &&
                       readFour(in, s.hLabelShiftX, s.hLabelShiftY, s.vLabelShiftX, s.vLabelShiftY) &&
                       readFour(in, s.scaleLength, s.scaleWidth, s.scaleLevels, s.scaleDecimals);
    return whole ? StageResult::Done : StageResult::Failed;
}

std::string formatConfig(const AppState& s) {
    std::string out;
    out += formatText("%d %d %d %d %d\n", s.columnCount, s.xColumn, s.yColumn, s.zColumn, s.headerLines);
    out += formatText("%d %d %d %d %d %d\n", s.mapWidth, s.mapHeight, s.mapLeft, s.mapTop, s.smoothing,
                      s.invertLevels);
    out += formatText("%f %f\n", s.colorZmax, s.colorZmin);
    out += formatText("%d %d %d %d %d %f\n", s.colorLevels, s.bwThreshold, s.displayMode, s.rgbOrder,
                      s.rgbSlope, s.colorBalance);
    out += formatText("%d %d %d %d\n", s.hTickCount, s.vTickCount, s.hTickSize, s.vTickSize);
    out += formatText("%d %d %d %d\n", s.hLabelShiftX, s.hLabelShiftY, s.vLabelShiftX, s.vLabelShiftY);
    out += formatText("%d %d %d %d\n", s.scaleLength, s.scaleWidth, s.scaleLevels, s.scaleDecimals);
    return out;
}

StageResult writeConfig(const AppState& s) {
    return replaceFileContents(s.configFileName, formatConfig(s)) ? StageResult::Done : StageResult::Failed;
}

void startUp(AppState& s, Ui& ui) {
    seedRandom(12345);
    s.paletteFileName = "test.pal";
    s.repairFn = RepairFn::FillFirstFound;
    if (readConfig(s) == StageResult::Failed)
        showMessage(ui, "Default configuration\n(default.gcnf) \n does not exist");
    s.sampleFn = s.smoothing != 0 ? SampleFn::SampleWeighted : SampleFn::SampleNearest;
    if (s.displayMode == 0) showMessage(ui, "pallete file should be loaded");
}

}  // namespace gridtint
