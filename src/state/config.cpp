#include "state/config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <bit>
#include <cstdint>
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

// The settings of the eighth line at their start values.
void resetScaleLine(AppState& s) {
    const AppState start;
    s.scaleMode = start.scaleMode;
    s.useCentre = start.useCentre;
    s.colorCentre = start.colorCentre;
    s.autoRangePercent = start.autoRangePercent;
    s.noDataColor = start.noDataColor;
    s.contourCount = start.contourCount;
    s.contourColor = start.contourColor;
}

bool contoursAtStart(const AppState& s) {
    const AppState start;
    return s.contourCount == start.contourCount && s.contourColor == start.contourColor;
}

bool scaleLineAtStart(const AppState& s) {
    const AppState start;
    return s.scaleMode == start.scaleMode && s.useCentre == start.useCentre &&
           std::bit_cast<std::uint64_t>(s.colorCentre) == std::bit_cast<std::uint64_t>(start.colorCentre) &&
           s.autoRangePercent == start.autoRangePercent && s.noDataColor == start.noDataColor &&
           contoursAtStart(s);
}

// The eighth line, after the seven have been read: absent (nothing but
// white space follows), or five well-formed values in their ranges, or
// those five and the two contour settings (a file written before contours
// existed has five). Sets the seven settings either way, the ones the line
// leaves out at their start values; false for a line that is there but
// malformed.
bool readScaleLine(std::FILE* f, AppState& s) {
    resetScaleLine(s);
    char line[512];
    if (!std::fgets(line, sizeof line, f)) return true;
    const bool whole = std::strchr(line, '\n') != nullptr || std::feof(f);
    int mode = 0, centre = 0, percent = 0, used = 0, count = 0, usedAll = 0;
    unsigned color = 0, lineColor = 0;
    double value = 0;
    if (!whole) return false;
    const int fields = std::sscanf(line, "%d %d %lf %d %u %n%d %u %n", &mode, &centre, &value, &percent, &color,
                                   &used, &count, &lineColor, &usedAll);
    if (fields == 7) {
        used = usedAll;
    } else if (fields != 5) {
        return false;
    }
    if (line[used] != '\0') return false;
    if (mode < 0 || mode > 2 || centre < 0 || centre > 1 || !std::isfinite(value) || percent < 0 || percent > 49 ||
        color > 0xFFFFFFu || count < 0 || lineColor > 0xFFFFFFu)
        return false;
    s.scaleMode = mode, s.useCentre = centre, s.colorCentre = value, s.autoRangePercent = percent;
    s.noDataColor = color;
    s.contourCount = count, s.contourColor = lineColor;
    return true;
}

}  // namespace

StageResult readConfig(AppState& s) { return readConfig(s, nullptr); }

StageResult readConfig(AppState& s, bool* scaleLineBad) {
    if (scaleLineBad) *scaleLineBad = false;
    CFile f = openRead(s.configFileName);
    if (!f) return StageResult::Failed;
    std::FILE* in = f.get();
    // Line by line; the first short line stops the read.
    const bool whole = readLine1(in, s) && readLine2(in, s) && readLine3(in, s) && readLine4(in, s) &&
                       readFour(in, s.hTickCount, s.vTickCount, s.hTickSize, s.vTickSize) &&
                       readFour(in, s.hLabelShiftX, s.hLabelShiftY, s.vLabelShiftX, s.vLabelShiftY) &&
                       readFour(in, s.scaleLength, s.scaleWidth, s.scaleLevels, s.scaleDecimals);
    if (!whole) return StageResult::Failed;
    if (!readScaleLine(in, s) && scaleLineBad) *scaleLineBad = true;
    return StageResult::Done;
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
    // Left out at the start values, so such a file is the seven lines alone.
    if (scaleLineAtStart(s)) return out;
    char centre[32];
    // The shortest text that reads back as the same double.
    *std::to_chars(centre, centre + sizeof centre - 1, s.colorCentre).ptr = '\0';
    out += formatText("%d %d %s %d %u", s.scaleMode, s.useCentre, centre, s.autoRangePercent,
                      static_cast<unsigned>(s.noDataColor));
    // Five values when the contours are at their start: the line a reader
    // without contours wrote, and reads.
    if (!contoursAtStart(s)) out += formatText(" %d %u", s.contourCount, static_cast<unsigned>(s.contourColor));
    return out + "\n";
}

StageResult writeConfig(const AppState& s) {
    return replaceFileContents(s.configFileName, formatConfig(s)) ? StageResult::Done : StageResult::Failed;
}

void startUp(AppState& s, Ui& ui) {
    seedRandom(12345);
    s.paletteFileName = "test.pal";
    s.repairFn = RepairFn::FillFirstFound;
    bool scaleLineBad = false;
    if (readConfig(s, &scaleLineBad) == StageResult::Failed)
        showMessage(ui, "Default configuration\n(default.gcnf) \n does not exist");
    if (scaleLineBad) showMessage(ui, kScaleLineMalformed);
    s.sampleFn = s.smoothing != 0 ? SampleFn::SampleWeighted : SampleFn::SampleNearest;
    if (s.displayMode == 0) showMessage(ui, "pallete file should be loaded");
}

}  // namespace gridtint
