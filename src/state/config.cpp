// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/config.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "platform/cfile.h"
#include "platform/format.h"
#include "platform/replace_file.h"
#include "platform/scan_int.h"
#include "state/random.h"
#include "state/state_fields.h"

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

// The settings of the eighth line, in its order.
constexpr const char* kScaleLineFields[] = {"scaleMode",   "useCentre",    "colorCentre", "autoRangePercent",
                                            "noDataColor", "contourCount", "contourColor"};

bool onScaleLine(const StateField& f) {
    for (const char* name : kScaleLineFields)
        if (std::strcmp(name, f.name) == 0) return true;
    return false;
}

bool atStart(const AppState& s, std::initializer_list<const char*> names) {
    static const AppState start;
    for (const char* name : names)
        if (!sameFieldValue(s, start, *findStateField(name))) return false;
    return true;
}

bool contoursAtStart(const AppState& s) { return atStart(s, {"contourCount", "contourColor"}); }

bool scaleLineAtStart(const AppState& s) {
    return atStart(s, {"scaleMode", "useCentre", "colorCentre", "autoRangePercent", "noDataColor"}) &&
           contoursAtStart(s);
}

bool accepts(const char* name, double v) { return fieldAccepts(*findStateField(name), v); }

// The eighth line: five well-formed values in their ranges, or those five
// and the two contour settings (a file written before contours existed has
// five). False, with nothing stored, for a malformed line.
bool readScaleLine(const std::string& line, AppState& s) {
    int mode = 0, centre = 0, percent = 0, used = 0, count = 0, usedAll = 0;
    unsigned color = 0, lineColor = 0;
    double value = 0;
    const int fields = std::sscanf(line.c_str(), "%d %d %lf %d %u %n%d %u %n", &mode, &centre, &value, &percent,
                                   &color, &used, &count, &lineColor, &usedAll);
    if (fields == 7) {
        used = usedAll;
    } else if (fields != 5) {
        return false;
    }
    if (line[used] != '\0') return false;
    if (!accepts("scaleMode", mode) || !accepts("useCentre", centre) || !accepts("colorCentre", value) ||
        !accepts("autoRangePercent", percent) || !accepts("noDataColor", color) ||
        !accepts("contourCount", count) || !accepts("contourColor", lineColor))
        return false;
    s.scaleMode = mode, s.useCentre = centre, s.colorCentre = value, s.autoRangePercent = percent;
    s.noDataColor = color;
    s.contourCount = count, s.contourColor = lineColor;
    return true;
}

// Lines longer than this are not settings anyone wrote; they are reported
// by their beginning and skipped.
constexpr std::size_t kLineLimit = 4096;

// The next line without its line feed, at most kLineLimit characters of it
// kept; false at the end of the file.
bool nextLine(std::FILE* f, std::string& line, bool& cut) {
    line.clear();
    cut = false;
    int c = std::getc(f);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(f)) {
        if (line.size() < kLineLimit)
            line += static_cast<char>(c);
        else
            cut = true;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// A "name = value" line: a name of letters, digits and underscores that
// starts with a letter, then "=".
bool namedLine(const std::string& line, std::string& name, std::string& value) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) return false;
    name = trimmed(line.substr(0, eq));
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    value = trimmed(line.substr(eq + 1));
    return true;
}

// A line as a message quotes it: its beginning, in printable characters.
std::string quoted(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return line.size() > 40 ? out + "..." : out;
}

void skip(ConfigNotes* notes, const std::string& what, const std::string& why) {
    if (!notes) return;
    for (const auto& [seen, reason] : notes->skipped)
        if (seen == what) return;
    notes->skipped.emplace_back(what, why);
}

// Everything after the seven lines: the eighth line, when the first line
// with text is not a named one, then "name = value" lines in any order.
// Every kept setting starts at its start value, so a file written at them
// reads as one; a line that cannot be used is noted and leaves its setting
// there, and the settings beside it as they read.
void readLaterLines(std::FILE* f, AppState& s, ConfigNotes* notes) {
    for (const StateField& field : stateFields())
        if (field.kept) resetField(s, field);
    std::string raw, name, value;
    bool cut = false, first = true;
    while (nextLine(f, raw, cut)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        const bool named = namedLine(line, name, value);
        if (first && !named) {
            first = false;
            if ((cut || !readScaleLine(line, s)) && notes) notes->scaleLineBad = true;
            continue;
        }
        first = false;
        if (!named) {
            skip(notes, quoted(line), "not a \"name = value\" line");
            continue;
        }
        const StateField* field = findStateField(name);
        if (!field || !field->kept) {
            skip(notes, quoted(name), "no such setting");
        } else if (cut || !setFieldFromConfig(s, *field, value)) {
            skip(notes, quoted(name) + " = " + quoted(value), fieldWants(*field) + " is needed");
            resetField(s, *field);
        }
    }
}

// A double of the seven lines: with the classic six decimals when they
// read back as the same double, else the shortest text that does, which
// the seven lines' "%lf" reads just as well.
std::string sevenLineDouble(double v) {
    std::string six = formatText("%f", v);
    const double back = std::strtod(six.c_str(), nullptr);
    if (std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(v)) return six;
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

StageResult readConfig(AppState& s) { return readConfig(s, nullptr); }

StageResult readConfig(AppState& s, ConfigNotes* notes) {
    if (notes) *notes = ConfigNotes{};
    CFile f = openRead(s.configFileName);
    if (!f) return StageResult::Failed;
    std::FILE* in = f.get();
    // Line by line; the first short line stops the read.
    const bool whole = readLine1(in, s) && readLine2(in, s) && readLine3(in, s) && readLine4(in, s) &&
                       readFour(in, s.hTickCount, s.vTickCount, s.hTickSize, s.vTickSize) &&
                       readFour(in, s.hLabelShiftX, s.hLabelShiftY, s.vLabelShiftX, s.vLabelShiftY) &&
                       readFour(in, s.scaleLength, s.scaleWidth, s.scaleLevels, s.scaleDecimals);
    if (!whole) return StageResult::Failed;
    readLaterLines(in, s, notes);
    return StageResult::Done;
}

void showConfigNotes(Ui& ui, const ConfigNotes& notes) {
    if (notes.scaleLineBad) showMessage(ui, kScaleLineMalformed);
    if (notes.skipped.empty()) return;
    std::string text = "Configuration: these lines were skipped\n";
    for (const auto& [what, why] : notes.skipped) text += "\n" + what + " (" + why + ")";
    showMessage(ui, text + "\n\nTheir settings keep their start values");
}

std::string formatConfig(const AppState& s) {
    std::string out;
    out += formatText("%d %d %d %d %d\n", s.columnCount, s.xColumn, s.yColumn, s.zColumn, s.headerLines);
    out += formatText("%d %d %d %d %d %d\n", s.mapWidth, s.mapHeight, s.mapLeft, s.mapTop, s.smoothing,
                      s.invertLevels);
    out += sevenLineDouble(s.colorZmax) + " " + sevenLineDouble(s.colorZmin) + "\n";
    out += formatText("%d %d %d %d %d ", s.colorLevels, s.bwThreshold, s.displayMode, s.rgbOrder, s.rgbSlope) +
           sevenLineDouble(s.colorBalance) + "\n";
    out += formatText("%d %d %d %d\n", s.hTickCount, s.vTickCount, s.hTickSize, s.vTickSize);
    out += formatText("%d %d %d %d\n", s.hLabelShiftX, s.hLabelShiftY, s.vLabelShiftX, s.vLabelShiftY);
    out += formatText("%d %d %d %d\n", s.scaleLength, s.scaleWidth, s.scaleLevels, s.scaleDecimals);
    // Each later line is left out at its start value, so a file at the
    // start settings is the seven lines alone.
    if (!scaleLineAtStart(s)) {
        char centre[32];
        // The shortest text that reads back as the same double.
        *std::to_chars(centre, centre + sizeof centre - 1, s.colorCentre).ptr = '\0';
        out += formatText("%d %d %s %d %u", s.scaleMode, s.useCentre, centre, s.autoRangePercent,
                          static_cast<unsigned>(s.noDataColor));
        // Five values when the contours are at their start: the line a
        // reader without contours wrote, and reads.
        if (!contoursAtStart(s))
            out += formatText(" %d %u", s.contourCount, static_cast<unsigned>(s.contourColor));
        out += "\n";
    }
    static const AppState start;
    for (const StateField& f : stateFields())
        if (f.kept && !onScaleLine(f) && !sameFieldValue(s, start, f))
            out += std::string(f.name) + " = " + fieldText(s, f) + "\n";
    return out;
}

StageResult writeConfig(const AppState& s) {
    return replaceFileContents(s.configFileName, formatConfig(s)) ? StageResult::Done : StageResult::Failed;
}

std::string userConfigPath() {
    // Relative values are to be ignored, as the base directory rules say.
    auto absolute = [](const char* v) { return v && v[0] == '/'; };
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (absolute(xdg)) return std::string(xdg) + "/gridtint/default.gcnf";
    const char* home = std::getenv("HOME");
    if (absolute(home)) return std::string(home) + "/.config/gridtint/default.gcnf";
    return {};
}

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Every folder above the file, made where it is missing; false when one
// cannot be made or is not a folder.
bool makeFoldersOf(const std::string& file) {
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

void startUp(AppState& s, Ui& ui, bool userConfig) {
    seedRandom(s.random, 12345);
    s.paletteFileName = "test.pal";
    s.repairFn = RepairFn::FillFirstFound;
    // A program started from the desktop menu starts in the home folder,
    // where nobody keeps a default.gcnf.
    if (userConfig && s.configFileName == "default.gcnf" && !exists(s.configFileName)) {
        const std::string user = userConfigPath();
        if (!user.empty() && exists(user)) s.configFileName = user;
    }
    ConfigNotes notes;
    if (readConfig(s, &notes) == StageResult::Failed)
        showMessage(ui, "Default configuration\n(default.gcnf) \n does not exist");
    showConfigNotes(ui, notes);
    s.sampleFn = s.smoothing != 0 ? SampleFn::SampleWeighted : SampleFn::SampleNearest;
    if (s.displayMode == 0) showMessage(ui, "pallete file should be loaded");
}

bool offerUserConfig(AppState& s, Ui& ui) {
    const std::string user = userConfigPath();
    if (user.empty() || s.configFileName != "default.gcnf" || exists(s.configFileName) || exists(user)) return false;
    const std::string question = "Write a configuration with the start values to\n" + user +
                                 "?\n\nIt is read at every start in a folder without a default.gcnf.";
    if (ui.messageBox(question, Buttons::YesNo) != Answer::Yes) return false;
    if (makeFoldersOf(user) && replaceFileContents(user, formatConfig(s))) {
        s.configFileName = user;
        ui.showStatus("Wrote " + user);
        return true;
    }
    showMessage(ui, "The configuration could not be written to\n" + user);
    return false;
}

}  // namespace gridtint
