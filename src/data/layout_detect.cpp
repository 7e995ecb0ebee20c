// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/layout_detect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/compression.h"
#include "data/fast_number.h"
#include "data/field_splitter.h"
#include "data/grid_layout.h"
#include "data/reader.h"
#include "platform/format.h"

namespace gridtint {

namespace {

enum class Kind : unsigned char { Number, Marker, Text };

struct Field {
    std::string_view text;  // without quotes, trimmed
    bool quoted = false;
    Kind kind = Kind::Text;
    double value = 0;
};

// A field as the splitter would read it: a number (with the decimal comma
// read as a point when asked), a marker, or text.
void classify(Field& f, bool decimalComma) {
    if (isMissingMarker(f.text.data(), f.text.size())) {
        f.kind = Kind::Marker;
        return;
    }
    std::string t(f.text);
    if (decimalComma) std::replace(t.begin(), t.end(), ',', '.');
    f.kind = convertWholeNumber(t, f.value) ? Kind::Number : Kind::Text;
}

// Splits one line as the reading does (splitSeparatedLine); false for a
// line it refuses (a quote that does not close, text after a closing
// quote, more fields than a record may have).
bool splitLine(std::string_view line, int separator, bool decimalComma, std::vector<Field>& out) {
    out.clear();
    LineField fields[kMaxRecordFields + 1];
    int count = 0;
    if (splitSeparatedLine(line.data(), line.size(), separator, fields, kMaxRecordFields + 1, count) !=
            LineSplit::Whole ||
        count > kMaxRecordFields)
        return false;
    out.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        Field& f = out[static_cast<std::size_t>(k)];
        f.text = std::string_view(fields[k].text, fields[k].length);
        f.quoted = fields[k].quoted;
        classify(f, decimalComma);
    }
    return true;
}

bool blankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return isLineBlank(c); });
}

// One way of splitting the sample, and what it made of it.
struct Split {
    int separator = 0;
    bool decimalComma = false;
    int fields = 0;
    std::size_t bodyStart = 0;  // the first line of the records
    int records = 0;
    int numberFields = 0;  // fields of records that are numbers
    std::vector<Kind> columns;  // Number where a record holds one, else Marker or Text
    bool valid() const { return fields >= 3 && records > 0; }
};

// Whether a record can stand above records whose columns are `columns`.
bool fits(const std::vector<Field>& f, const std::vector<Kind>& columns) {
    for (std::size_t c = 0; c < f.size(); ++c) {
        if (columns[c] == Kind::Number && f[c].kind == Kind::Text) return false;
        if (columns[c] == Kind::Text && f[c].kind == Kind::Number) return false;
    }
    return true;
}

Split trySplit(const std::vector<std::string_view>& lines, int separator, bool decimalComma) {
    Split s;
    s.separator = separator;
    s.decimalComma = decimalComma;
    std::vector<Field> f;
    std::size_t k = lines.size();
    s.bodyStart = k;
    while (k > 0) {
        const std::string_view line = lines[k - 1];
        if (blankLine(line)) {
            --k;
            continue;
        }
        if (!splitLine(line, separator, decimalComma, f)) break;
        if (s.fields == 0) {
            s.fields = static_cast<int>(f.size());
            s.columns.assign(f.size(), Kind::Marker);
        }
        if (static_cast<int>(f.size()) != s.fields || !fits(f, s.columns)) break;
        // A record is more than text: one number at least.
        if (std::none_of(f.begin(), f.end(), [](const Field& x) { return x.kind == Kind::Number; })) break;
        for (std::size_t c = 0; c < f.size(); ++c) {
            if (f[c].kind == Kind::Number) {
                s.columns[c] = Kind::Number;
                ++s.numberFields;
            } else if (f[c].kind == Kind::Text) {
                s.columns[c] = Kind::Text;
            }
        }
        ++s.records;
        --k;
        s.bodyStart = k;
    }
    return s;
}

std::string lowerName(std::string_view t) {
    std::string n;
    for (char c : t) {
        if (c == '(' || c == '[' || c == '{') break;
        n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    while (!n.empty() && isLineBlank(n.back())) n.pop_back();
    while (!n.empty() && (n.front() == '#' || isLineBlank(n.front()))) n.erase(n.begin());
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    return n;
}

// 'x', 'y', 'z' for the names of those roles, 0 for others.
char roleOfName(const std::string& n) {
    static const char* xs[] = {"x", "lon", "long", "longitude", "easting", "east", "e", "lng"};
    static const char* ys[] = {"y", "lat", "latitude", "northing", "north", "n"};
    static const char* zs[] = {"z", "elev", "elevation", "height", "alt", "altitude", "depth", "value", "val", "data"};
    for (const char* w : xs)
        if (n == w) return 'x';
    for (const char* w : ys)
        if (n == w) return 'y';
    for (const char* w : zs)
        if (n == w) return 'z';
    return 0;
}

// The roles the header line names for each field (1-based), when it names
// at least one; names gets the line's name of each field (empty for none)
// whenever the line has a name a field, roles or not.
bool namesOf(std::string_view line, const Split& s, std::vector<char>& roles, std::vector<std::string>& names) {
    std::vector<Field> f;
    names.clear();
    if (!splitLine(line, s.separator, s.decimalComma, f)) return false;
    if (!f.empty() && f.front().text == "#" && !f.front().quoted) f.erase(f.begin());
    const int n = static_cast<int>(f.size());
    if (n != s.fields && n != s.fields - 1) return false;
    const int shift = s.fields - n;  // a header one short names the fields after the first (row names)
    roles.assign(static_cast<std::size_t>(s.fields) + 1, 0);
    names.assign(static_cast<std::size_t>(s.fields), std::string());
    bool any = false;
    for (int c = 0; c < n; ++c) {
        const Field& field = f[static_cast<std::size_t>(c)];
        const char r = roleOfName(lowerName(field.text));
        roles[static_cast<std::size_t>(c + shift + 1)] = r;
        any = any || r != 0;
        std::string_view name = field.text;
        if (c == 0 && !field.quoted && name.size() > 1 && name.front() == '#') name.remove_prefix(1);
        while (!name.empty() && isLineBlank(name.front())) name.remove_prefix(1);
        names[static_cast<std::size_t>(c + shift)] = std::string(name);
    }
    return any;
}

// Longitude and latitude by their names.
bool isLongitudeName(const std::string& n) { return n == "lon" || n == "long" || n == "longitude" || n == "lng"; }
bool isLatitudeName(const std::string& n) { return n == "lat" || n == "latitude"; }

// Whether the sample's records (x, y) follow a grid, by rows or by columns,
// with the row length the survey's rule gives.
bool formsGrid(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    if (n < 3) return true;
    GridScan scan = GridScan::first(x[0], y[0], kMissing, 0);
    scan.second(x[1]);
    for (std::size_t r = 2; r < n && !scan.hasGrid(); ++r) scan.place(x[r], y[r], static_cast<long long>(r) + 1);
    if (!scan.hasGrid()) return true;  // the first row goes on beyond the sample
    const std::size_t len = static_cast<std::size_t>(scan.xAlongFirst ? scan.gridNx : scan.gridNy);
    if (len < 2 && n > 3) return false;
    const std::vector<double>& along = scan.xAlongFirst ? x : y;
    const std::vector<double>& across = scan.xAlongFirst ? y : x;
    for (std::size_t k = 0; k < n; ++k) {
        if (coordinatesDiffer(along[k], along[k % len])) return false;
        if (coordinatesDiffer(across[k], across[k - k % len])) return false;
    }
    return true;
}

void addMarker(std::vector<std::string>& markers, std::string_view text) {
    const std::string name = text.empty() ? "empty" : std::string(text.substr(0, 16));
    if (std::find(markers.begin(), markers.end(), name) == markers.end()) markers.push_back(name);
}

}  // namespace

DetectedLayout detectLayout(std::string_view sample, bool wholeFile) {
    DetectedLayout d;
    // A spreadsheet's byte-order mark, which the reading drops too.
    if (sample.substr(0, kByteOrderMark.size()) == kByteOrderMark) sample.remove_prefix(kByteOrderMark.size());
    if (sample.size() >= 2 && ((sample[0] == '\xFF' && sample[1] == '\xFE') || (sample[0] == '\xFE' && sample[1] == '\xFF'))) {
        d.problem = "the file is UTF-16 text, not 8-bit text";
        d.binary = true;
        return d;
    }
    if (sample.find('\0') != std::string_view::npos) {
        d.problem = "the file holds binary data, not text";
        d.binary = true;
        return d;
    }
    if (!wholeFile) {
        const std::size_t last = sample.rfind('\n');
        sample = last == std::string_view::npos ? std::string_view() : sample.substr(0, last + 1);
    }
    std::vector<std::string_view> lines;
    for (std::size_t p = 0; p < sample.size();) {
        std::size_t e = sample.find('\n', p);
        const std::size_t next = e == std::string_view::npos ? sample.size() : e + 1;
        if (e == std::string_view::npos) e = sample.size();
        std::string_view line = sample.substr(p, e - p);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        p = next;
    }
    if (lines.empty()) {
        d.problem = wholeFile ? "the file is empty" : "no whole line in the first 64 KiB";
        return d;
    }

    Split best;
    for (int sep : {kSeparatorTab, kSeparatorSemicolon, kSeparatorComma, kSeparatorSpaces})
        for (bool dc : {false, true}) {
            if (dc && sep == kSeparatorComma) continue;
            const Split s = trySplit(lines, sep, dc);
            if (!s.valid()) continue;
            if (!best.valid() || s.records > best.records ||
                (s.records == best.records && s.numberFields > best.numberFields))
                best = s;
        }
    if (!best.valid()) {
        d.problem = "no lines of three or more fields with numbers";
        return d;
    }

    // The header ends at the first line from the top that fits the records
    // found from the bottom: a broken line among the records is the
    // reading's to report, not a header line.
    std::size_t firstRecord = best.bodyStart;
    {
        std::vector<Field> f;
        for (std::size_t k = 0; k < best.bodyStart; ++k) {
            if (blankLine(lines[k]) || !splitLine(lines[k], best.separator, best.decimalComma, f)) continue;
            if (static_cast<int>(f.size()) != best.fields || !fits(f, best.columns)) continue;
            if (std::none_of(f.begin(), f.end(), [](const Field& x) { return x.kind == Kind::Number; })) continue;
            firstRecord = k;
            break;
        }
    }
    best.bodyStart = firstRecord;
    d.headerLines = static_cast<int>(best.bodyStart);
    d.columnCount = best.fields;
    d.sampleRecords = best.records;
    std::vector<int> numbers;  // fields (1-based) that hold numbers
    for (int c = 0; c < best.fields; ++c) {
        if (best.columns[static_cast<std::size_t>(c)] == Kind::Number) numbers.push_back(c + 1);
        if (best.columns[static_cast<std::size_t>(c)] == Kind::Text) ++d.labelColumns;
    }
    if (numbers.size() < 3) {
        d.problem = "fewer than three fields hold numbers";
        return d;
    }
    // Names from the nearest header line that has any; the field names of
    // the nearest one that names every field.
    int pick[3] = {0, 0, 0};
    for (std::size_t h = best.bodyStart; h > 0; --h) {
        std::vector<char> roles;
        std::vector<std::string> names;
        const bool any = namesOf(lines[h - 1], best, roles, names);
        if (d.fieldNames.empty() && !names.empty()) d.fieldNames = names;
        if (!any) continue;
        for (int role = 0; role < 3; ++role)
            for (int c : numbers)
                if (roles[static_cast<std::size_t>(c)] == "xyz"[role] && pick[role] == 0) pick[role] = c;
        break;
    }
    d.named = pick[0] && pick[1] && pick[2];
    if (pick[0] && pick[1] && !pick[2]) {
        // A named field before an unnamed one: R's row names come first,
        // under an empty name.
        const auto named = [&](int c) {
            return static_cast<std::size_t>(c) <= d.fieldNames.size() && !d.fieldNames[c - 1].empty();
        };
        for (const bool wantNamed : {true, false})
            for (int c : numbers)
                if (!pick[2] && c != pick[0] && c != pick[1] && (!wantNamed || named(c))) pick[2] = c;
    }
    if (!(pick[0] && pick[1] && pick[2]) || pick[0] == pick[1] || pick[0] == pick[2] || pick[1] == pick[2]) {
        pick[0] = numbers[0];
        pick[1] = numbers[1];
        pick[2] = numbers[2];
        d.named = false;
    }
    if (d.fieldNames.size() >= static_cast<std::size_t>(std::max(pick[0], pick[1])))
        d.lonLat = isLongitudeName(lowerName(d.fieldNames[static_cast<std::size_t>(pick[0] - 1)])) &&
                   isLatitudeName(lowerName(d.fieldNames[static_cast<std::size_t>(pick[1] - 1)]));
    d.xColumn = pick[0];
    d.yColumn = pick[1];
    d.zColumn = pick[2];

    // What the records hold: markers, quotes, decimal commas, and the
    // sample's points for the grid test and the no-data value.
    bool quoted = false, markersMet = false;
    std::vector<std::string> markers;
    std::vector<double> xs, ys, zs;
    std::vector<Field> f;
    for (std::size_t k = best.bodyStart; k < lines.size(); ++k) {
        if (blankLine(lines[k]) || !splitLine(lines[k], best.separator, best.decimalComma, f)) continue;
        if (static_cast<int>(f.size()) != best.fields) continue;
        for (const Field& x : f) {
            quoted = quoted || x.quoted;
            if (x.kind == Kind::Marker) {
                markersMet = true;
                addMarker(markers, x.text);
            } else if (x.kind == Kind::Number && !std::isfinite(x.value)) {
                addMarker(markers, x.text);
            }
        }
        const Field &fx = f[static_cast<std::size_t>(d.xColumn - 1)], &fy = f[static_cast<std::size_t>(d.yColumn - 1)],
                    &fz = f[static_cast<std::size_t>(d.zColumn - 1)];
        if (fx.kind == Kind::Number && fy.kind == Kind::Number) {
            xs.push_back(fx.value);
            ys.push_back(fy.value);
            if (fz.kind == Kind::Number && std::isfinite(fz.value)) zs.push_back(fz.value);
        }
    }
    for (const std::string& m : markers) d.markers += (d.markers.empty() ? "" : ", ") + m;
    const bool plain = !quoted && !markersMet && d.labelColumns == 0 && !best.decimalComma;
    d.separator = plain && (best.separator == kSeparatorSpaces || best.separator == kSeparatorTab)
                      ? kSeparatorWhiteSpace
                      : best.separator;
    d.decimalComma = best.decimalComma ? 1 : 0;

    for (double v : {-9999.0, -99999.0, -32768.0, -32767.0}) {
        if (std::find(zs.begin(), zs.end(), v) == zs.end()) continue;
        const bool apart = std::all_of(zs.begin(), zs.end(), [v](double z) { return z == v || z > v / 2; });
        const bool others = std::any_of(zs.begin(), zs.end(), [v](double z) { return z != v; });
        if (apart && others) {
            d.useNoData = 1;
            d.noDataValue = v;
            break;
        }
    }
    d.scattered = !formsGrid(xs, ys);
    d.found = true;
    return d;
}

DetectedLayout detectFileLayout(const std::string& path) {
    // One byte more than the sample tells whether the file ends within it.
    const FileHead head = readFileHead(path, kDetectSampleBytes + 1);
    DetectedLayout d;
    if (!head.opened) {
        d.problem = "the file cannot be opened";
        return d;
    }
    const bool whole = head.bytes.size() <= kDetectSampleBytes && head.problem.empty();
    const std::string_view sample(head.bytes.data(), std::min(head.bytes.size(), kDetectSampleBytes));
    d = detectLayout(sample, whole);
    d.compression = compressionName(head.compression);
    if (!d.found && !head.problem.empty()) d.problem += " (" + head.problem + ")";
    return d;
}

void applyDetectedLayout(const DetectedLayout& d, AppState& s) {
    if (!d.found) return;
    s.headerLines = d.headerLines;
    s.fieldSeparator = d.separator;
    s.decimalComma = d.decimalComma;
    s.columnCount = d.columnCount;
    s.xColumn = d.xColumn;
    s.yColumn = d.yColumn;
    s.zColumn = d.zColumn;
    s.useNoData = d.useNoData;
    if (d.useNoData) s.noDataValue = d.noDataValue;
    s.useRepair = d.scattered ? 1 : 0;
    s.proposeGrid = d.scattered ? 1 : 0;
    s.fillLastRow = 1;
    // Equal scale on longitude and latitude is equal on the ground.
    if (d.lonLat && s.equalScale == 1) s.equalScale = 2;
}

std::string layoutDisagreement(const DetectedLayout& d, const AppState& s) {
    // A file that is no text at all is said to be so whatever the settings.
    if (!d.found && d.binary) return "The file does not look like a data file: " + d.problem + ".";
    if (!d.found) return {};
    std::vector<std::string> said;
    // Plain white space lets records run across lines: lines of
    // several whole records read as well.
    const bool acrossLines = d.separator == kSeparatorWhiteSpace && s.fieldSeparator == kSeparatorWhiteSpace &&
                             s.columnCount > 0 && d.columnCount % s.columnCount == 0;
    if (d.columnCount != s.columnCount && !acrossLines)
        said.push_back(formatText("%d fields a line, not %d", d.columnCount, s.columnCount));
    const int skipped = std::max(s.headerLines, 0);
    if (d.headerLines == 0 && skipped > 0)
        said.push_back("its first line is a record, not a header line");
    else if (d.headerLines > skipped)
        said.push_back(formatText("%d header lines, not %d", d.headerLines, skipped));
    if (d.separator != kSeparatorWhiteSpace && d.separator != s.fieldSeparator)
        said.push_back(std::string(separatorName(d.separator)) + "-separated fields");
    if (d.decimalComma && !s.decimalComma) said.push_back("decimal commas");
    if (d.useNoData && !(s.useNoData && s.noDataValue == d.noDataValue))
        said.push_back(formatText("the no-data value %g", d.noDataValue));
    if (said.empty()) return {};
    // A compressed file reads as its text; it is named with what disagrees.
    if (!d.compression.empty()) said.push_back("it is " + d.compression + "-compressed");
    std::string line = "The file differs from these settings: ";
    for (std::size_t k = 0; k < said.size(); ++k) line += (k ? ", " : "") + said[k];
    return line + ". Detect fills them from the file.";
}

std::string describeLayout(const DetectedLayout& d) {
    if (!d.found) return "no layout found: " + d.problem;
    std::string t = formatText("%s, %d header line%s, %d fields, x y z in fields %d %d %d%s", separatorName(d.separator),
                               d.headerLines, d.headerLines == 1 ? "" : "s", d.columnCount, d.xColumn, d.yColumn,
                               d.zColumn, d.named ? " (by name)" : "");
    if (d.decimalComma) t += ", decimal comma";
    if (!d.markers.empty()) t += ", markers " + d.markers;
    if (d.useNoData) t += formatText(", no-data value %g", d.noDataValue);
    if (d.scattered) t += ", scattered points";
    if (!d.compression.empty()) t += ", " + d.compression + "-compressed";
    return t;
}

}  // namespace gridtint
