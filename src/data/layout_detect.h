// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a data file's layout from its first 64 KiB: the lines at the top
// that are not records, the field separator and decimal mark, the number of
// fields, which fields are x, y and z, the missing-value markers and a
// no-data value in use, and whether the records form a grid at all.
//
// The rule, in the order it is applied:
// 1. A sample holding a NUL byte or starting with a UTF-16 mark is no text
//    file. Only whole lines count (the last one too when the file ends in
//    the sample); CR LF reads as LF.
// 2. Each of tab, semicolon, comma and blanks (with a decimal point, and
//    for all but the comma with a decimal comma) splits every line into
//    fields, double quotes kept together; a field is a number, a
//    missing-value marker or text. The records are the lines from the
//    bottom up that have as many fields as the last line and no text where
//    a record below has a number. The header lines are the lines above the
//    first line from the top that fits those records (a broken line among
//    the records is left to the reading, which names it).
// 3. The split that makes the most lines records wins, then the one with
//    the most number fields, then the first in the order above.
// 4. x, y and z are the fields the last header line names (x, lon, long,
//    longitude, easting, east, e; y, lat, latitude, northing, north, n; z,
//    elev, elevation, height, alt, altitude, depth, value, val, data, in any
//    case, quoted or after '#', units in brackets dropped; a header one name
//    short names the fields after the first), among the fields that hold
//    numbers; otherwise the first three fields that hold numbers.
// 5. Blanks or tabs with nothing but plain numbers (no quotes, markers,
//    text fields or decimal commas) are read the plain way (white
//    space); everything else as separated fields.
// 6. A z of -9999, -99999, -32768 or -32767 is the no-data value when every
//    other z of the sample lies above half of it.
// 7. The records of the sample form a grid when, with the row length L the
//    survey's rule gives, record k has the x of record k mod L and the y of
//    its row's first record (x and y swapped when y varies first); a sample
//    whose first row does not end in it counts as a grid. Otherwise the
//    points are scattered: grid repair goes on and the survey proposes a
//    grid size. A grid's last row may be short: its missing nodes are holes.
// The sample is the file's text: a compressed file is decompressed first.
//
// It only proposes: applyDetectedLayout writes the proposal into the
// settings, and nothing else here changes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>


namespace gridtint {

struct AppState;

inline constexpr std::size_t kDetectSampleBytes = std::size_t(64) << 10;

struct DetectedLayout {
    bool found = false;   // a layout of records was found
    std::string problem;  // otherwise why not
    bool binary = false;  // no 8-bit text at all (NUL bytes, UTF-16)
    int headerLines = 0;
    int separator = 0;
    int decimalComma = 0;
    int columnCount = 0;
    int xColumn = 1, yColumn = 2, zColumn = 3;
    bool named = false;  // x, y and z were picked by the header's names
    // The nearest header line's name of each field (field k at k - 1, empty
    // where it names none; a header one short leaves the first empty), as
    // written: quotes, a leading '#' and blanks taken off. Empty when no
    // header line has a name a field.
    std::vector<std::string> fieldNames;
    bool lonLat = false;  // x and y are named as longitude and latitude
    int useNoData = 0;
    double noDataValue = -9999.0;
    std::string markers;  // the missing-value markers met ("NA, empty"), empty for none
    int labelColumns = 0;
    bool scattered = false;
    int sampleRecords = 0;
    std::string compression;  // "gzip", ...; empty for a file that is not compressed
};

// The layout of a sample (the file's first bytes); wholeFile says the file
// ends with it.
DetectedLayout detectLayout(std::string_view sample, bool wholeFile);
// detectLayout of the first kDetectSampleBytes of the file at path; a file
// that cannot be read gives found false with a problem.
DetectedLayout detectFileLayout(const std::string& path);

// Writes the proposal into the data file settings (and repair with a
// proposed grid size for scattered points). Nothing when none was found.
void applyDetectedLayout(const DetectedLayout& d, AppState& s);

// One line saying where the file disagrees with the settings (another field
// count, a first line that is a record while a header is set, separated
// fields or a decimal comma the settings do not read, and then whether it
// is compressed), or that the file is no text file at all; empty when they
// agree or nothing else was found.
std::string layoutDisagreement(const DetectedLayout& d, const AppState& s);
// What was found, in words, for --detect and the notes ("comma, 1 header
// line, 4 fields, x y z in 2 3 4, markers NA").
std::string describeLayout(const DetectedLayout& d);

}  // namespace gridtint
