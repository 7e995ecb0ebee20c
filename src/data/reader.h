// Reading the data file: one record, the header, the two preview lines, and
// the survey that derives the grid description (ranges, steps, grid size,
// which coordinate varies fastest, record count) into AppState.
//
// It does not load the grid (grid_loader.h) or repair it (repair.h). Every
// failure the user should know of is shown through the Ui before the result
// is returned; the file is opened and closed within each call that takes a
// path.
#pragma once

#include <cmath>
#include <string>

#include "data/data_stream.h"
#include "platform/ui.h"
#include "state/app_state.h"

namespace gridtint {

// The largest field number a record can have.
inline constexpr int kMaxRecordFields = 255;

// The one way a data-input operation fails: shows text (OK box), sets
// dataCount to 0, and returns -1.
int failDataInput(AppState& s, Ui& ui, const std::string& text);

// Empty when columnCount and the three field numbers can be read: fields
// per line 1..255 and each field number 1..columnCount. Otherwise the text
// of the message that refuses them.
std::string recordLayoutProblem(const AppState& s);

// Reads one record of columnCount numbers and picks fields xColumn,
// yColumn, zColumn (z replaced by log10(|z| + 1e-16) when takeLog is set).
// Returns 0 with x, y, z set; -1 when any number cannot be read (the
// outputs are then unchanged and the numbers already read are dropped) or
// when the record layout is refused by recordLayoutProblem (nothing read).
int readDataRecord(const AppState& s, DataStream& in, double& x, double& y, double& z);

// readDataRecord with z as read, before takeLog. Inline: it runs once a
// record in every read of the file.
inline int readDataFields(const AppState& s, DataStream& in, double& x, double& y, double& z) {
    const int n = s.columnCount;
    if (n < 1 || n > kMaxRecordFields) return -1;
    const int xc = s.xColumn, yc = s.yColumn, zc = s.zColumn;
    if (xc < 1 || xc > n || yc < 1 || yc > n || zc < 1 || zc > n) return -1;
    double rx = 0, ry = 0, rz = 0;
    for (int field = 1; field <= n; ++field) {
        double v;
        if (in.readDouble(v) != 1) return -1;
        // Two of the three may name the same field.
        if (field == xc) rx = v;
        if (field == yc) ry = v;
        if (field == zc) rz = v;
    }
    x = rx;
    y = ry;
    z = rz;
    return 0;
}

// The z that a record read as z stands for under takeLog.
inline double recordZ(const AppState& s, double z) { return s.takeLog ? std::log10(std::fabs(z) + 1e-16) : z; }

// Skips headerLines header lines, reading single characters, and stops
// after the headerLines-th line feed, at the end of the file, or after
// headerLines * 1024 characters, whichever comes first. With headerLines 0
// or below it reads exactly one character. The caller tests in.eof().
void skipHeader(const AppState& s, DataStream& in);

// The first and second line of dataFileName without their line feeds, up
// to 1024 characters each. A failure ("File does not exist", "File Error -
// (1st line)", "File Error - (2nd line)") is shown and sets dataCount to 0;
// the line that failed holds what was read before the failure. A file that
// ends right after the first line feed gives an empty second line and no
// message.
void readPreviewLines(AppState& s, Ui& ui, std::string& first, std::string& second);

// Surveys dataFileName into xMin..zMax, dx, dy, gridNx, gridNy, xFirst and
// dataCount. Returns 0 on success; -1 after a message on failure, with
// dataCount 0. A record layout that cannot be read and a file in which no
// record differs from the first in both x and y (no grid size can be
// derived) are failures too.
int surveyDataFile(AppState& s, Ui& ui);

}  // namespace gridtint
