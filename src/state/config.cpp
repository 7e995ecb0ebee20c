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
#include "state/app_state.h"
#include "state/random.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

// The fields of line n of the seven, in their order.
std::vector<const StateField*> lineFields(int n) {
    std::vector<const StateField*> fields;
    for (const StateField& f : stateFields())
        if (f.configLine == n) fields.push_back(&f);
    return fields;
}

const std::vector<const StateField*>& sevenLine(int n) {
    static const std::vector<std::vector<const StateField*>> lines = [] {
        std::vector<std::vector<const StateField*>> all;
        for (int line = 1; line <= 7; ++line) all.push_back(lineFields(line));
        return all;
    }();
    return lines[n - 1];
}

// Reads one of the seven lines as "%d %d ... %lf" reads it (an integer
// saturated beyond the int range) and stores its values once all of them
// converted; false, with nothing stored, when one did not. The white space
// after the line is passed over, as a closing "\n" would.
bool readSevenLine(std::FILE* f, AppState& s, int n) {
    const auto& fields = sevenLine(n);
    struct Value {
        int whole = 0;
        double real = 0;
    };
    std::vector<Value> values(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const bool ok = fields[k]->type == FieldType::Double ? std::fscanf(f, "%lf", &values[k].real) == 1
                                                               : scanInt(f, values[k].whole) == 1;
        if (!ok) return false;
    }
    (void)std::fscanf(f, " ");
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k]->type == FieldType::Double)
            s.*fields[k]->doubleField = values[k].real;
        else
            s.*fields[k]->intField = values[k].whole;
    }
    return true;
}

// A double of the seven lines reads back from their "%f" text as the same
// double; when it does not, a named line carries it exactly.
bool sixDecimalsHold(double v) {
    const double back = std::strtod(formatText("%f", v).c_str(), nullptr);
    return std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(v);
}

bool sevenLineDouble(const StateField& f) { return f.configLine != 0 && f.type == FieldType::Double; }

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

// The exact value of a double of the seven lines, which their six decimals
// do not hold. It stands only while those decimals are still its own: a
// line edited since it was written keeps what it says.
void readExactValue(AppState& s, const StateField& f, const std::string& value, bool cut, ConfigNotes* notes) {
    auto exact = std::make_unique<AppState>();
    if (cut || !setFieldFromConfig(*exact, f, value)) {
        skip(notes, quoted(f.name) + " = " + quoted(value), "a number is needed");
    } else if (formatText("%f", (*exact).*f.doubleField) != formatText("%f", s.*f.doubleField)) {
        skip(notes, quoted(f.name) + " = " + quoted(value), formatText("line %d holds another value", f.configLine));
    } else {
        s.*f.doubleField = (*exact).*f.doubleField;
    }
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
        if (field && sevenLineDouble(*field)) {
            readExactValue(s, *field, value, cut, notes);
        } else if (!field || !field->kept) {
            skip(notes, quoted(name), "no such setting");
        } else if (cut || !setFieldFromConfig(s, *field, value)) {
            skip(notes, quoted(name) + " = " + quoted(value), fieldWants(*field) + " is needed");
            resetField(s, *field);
        }
    }
}

}  // namespace

StageResult readConfig(AppState& s) { return readConfig(s, nullptr); }

StageResult readConfig(AppState& s, ConfigNotes* notes) {
    if (notes) *notes = ConfigNotes{};
    CFile f = openRead(s.configFileName);
    if (!f) return StageResult::Failed;
    std::FILE* in = f.get();
    // Line by line; the first short line stops the read.
    for (int line = 1; line <= 7; ++line)
        if (!readSevenLine(in, s, line)) return StageResult::Failed;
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
    for (int line = 1; line <= 7; ++line) {
        const char* gap = "";
        for (const StateField* f : sevenLine(line)) {
            out += gap;
            out += f->type == FieldType::Double ? formatText("%f", s.*f->doubleField) : formatText("%d", s.*f->intField);
            gap = " ";
        }
        out += '\n';
    }
    // A named line for each later setting not at its start value, so a
    // file at the start settings is the seven lines alone; and for a double
    // of the seven lines that their six decimals do not hold, its exact value.
    static const AppState start;
    for (const StateField& f : stateFields())
        if ((f.kept && !sameFieldValue(s, start, f)) || (sevenLineDouble(f) && !sixDecimalsHold(s.*f.doubleField)))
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
