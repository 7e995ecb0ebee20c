// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstdint>
#include <string>

#include "data/data_stream.h"
#include "data/field_splitter.h"
#include "data/grid_layout.h"
#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// The largest field number a record can have.
inline constexpr int kMaxRecordFields = 255;

// The one way a data-input operation fails: shows text (OK box) and sets
// dataCount to 0.
void reportDataInputFailure(AppState& s, Ui& ui, const std::string& text);
// reportDataInputFailure for a stage that ends with it: returns Failed.
[[nodiscard]] StageResult failDataInput(AppState& s, Ui& ui, const std::string& text);
// The message of a read that the user stopped (Ui::cancelRequested).
inline constexpr const char* kReadingCancelled = "Reading was cancelled.";
// failDataInput for a record that could not be read from in: with text, or
// with kReadingCancelled when the read was stopped on request. A stopped
// read thus ends its stage as a file that cannot be read does. When the
// read failed because a compressed file's stream is cut short or damaged,
// the message says so first, and then text (which names the record). A
// line the field splitter found no record in adds its problem on a line of
// its own after text.
[[nodiscard]] StageResult failDataRead(AppState& s, Ui& ui, const DataStream& in, const std::string& text);
// What keeps a data file from being opened, as its message says it: "File
// does not exist" for a missing name, "File is a folder, not a data file",
// "File is not a regular file" for a named pipe, a socket or a character
// device (which cannot be read from a start to an end), "File cannot be
// read: permission denied" for a file or folder on the way that may not be
// read, and "File cannot be read: REASON" for anything else.
std::string dataOpenFailureText(const std::string& path);
// The failure of a data file that could not be opened, with
// dataOpenFailureText's message.
void reportDataOpenFailure(AppState& s, Ui& ui);
[[nodiscard]] StageResult failDataOpen(AppState& s, Ui& ui);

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

// How many numbers a record of the stream holds: columnCount, or the three
// (x, y, z) that a separated file's splitter hands on for each line.
inline int recordWidth(const AppState& s) { return readsSeparated(s) ? 3 : s.columnCount; }

// Sets up a freshly opened data file's stream for the settings: the
// splitter a separated file (or a declared no-data value) needs, and the
// record width.
void prepareDataStream(const AppState& s, DataStream& in);

// Reads records of one layout, checked once for all of them: what
// readDataFields does for each record, for the loops that read many.
class RecordReader {
public:
    explicit RecordReader(const AppState& s)
        : RecordReader(readsSeparated(s), s.columnCount, s.xColumn, s.yColumn, s.zColumn) {}

    // As readDataFields.
    int read(DataStream& in, double& x, double& y, double& z) const {
        if (!ok_) return -1;
        double field[kMaxRecordFields + 1];
        for (int f = 1; f <= n_; ++f)
            if (in.readDouble(field[f]) != 1) return -1;
        // Two of the three may name the same field.
        x = field[xc_];
        y = field[yc_];
        z = field[zc_];
        return 0;
    }

    // Hands the records whose numbers the stream holds converted to
    // visit(x, y, z) in file order, as calls of read returning 0 would,
    // until visit returns false (that record counts as not read) or none is
    // left at hand. Returns how many were read; 0 says nothing of whether
    // read would succeed.
    template <class Visit>
    std::size_t readReady(DataStream& in, Visit&& visit) const {
        const double *x = nullptr, *y = nullptr, *z = nullptr;
        const std::size_t records = ready(in, x, y, z), step = stride();
        std::size_t k = 0;
        for (; k < records; ++k)
            if (!visit(x[k * step], y[k * step], z[k * step])) break;
        takeReady(in, k);
        return k;
    }

    // The same records as a block, for loops that go through them with
    // their own state at hand: how many there are, and where their numbers
    // stand (record k's x at x[k * stride()], its y and z likewise). Take
    // the ones used with takeReady.
    std::size_t ready(const DataStream& in, const double*& x, const double*& y, const double*& z) const {
        if (!ok_) return 0;
        const double* v = nullptr;
        const std::size_t records = in.readyValues(v) / static_cast<std::size_t>(n_);
        x = v + (xc_ - 1);
        y = v + (yc_ - 1);
        z = v + (zc_ - 1);
        return records;
    }
    std::size_t stride() const { return static_cast<std::size_t>(n_); }
    // Takes the first k of them: what k calls of read returning 0 would do.
    void takeReady(DataStream& in, std::size_t k) const {
        if (k) in.takeValues(k * static_cast<std::size_t>(n_));
    }

private:
    RecordReader(bool separated, int n, int xc, int yc, int zc)
        : n_(separated ? 3 : n), xc_(separated ? 1 : xc), yc_(separated ? 2 : yc), zc_(separated ? 3 : zc),
          ok_(n >= 1 && n <= kMaxRecordFields && xc >= 1 && xc <= n && yc >= 1 && yc <= n && zc >= 1 &&
              zc <= n) {}

    int n_, xc_, yc_, zc_;
    bool ok_;
};

// readDataRecord with z as read, before takeLog.
inline int readDataFields(const AppState& s, DataStream& in, double& x, double& y, double& z) {
    return RecordReader(s).read(in, x, y, z);
}

// The z that a record read as z stands for under takeLog: logZ(z) when it
// is set.
inline double recordZ(const AppState& s, double z) { return s.takeLog ? logZ(z) : z; }

// Skips headerLines header lines of any length: stops after the
// headerLines-th line feed or at the end of the file. With headerLines 0 or
// below it reads exactly one character. The caller tests in.eof().
void skipHeader(const AppState& s, DataStream& in);

// The first and second line of dataFileName without their line feeds. A
// line longer than 1024 characters is shown cut: its first 1024 characters
// and " ...". A failure ("File does not exist", "File Error - (1st line)",
// "File Error - (2nd line)": the file ends before the line's line feed) is
// shown and sets dataCount to 0; the line that failed holds what was read
// before the failure, cut the same way. A file that ends right after the
// first line feed gives an empty second line and no message. Returns false
// when the file could not be opened at all (after its message).
bool readPreviewLines(AppState& s, Ui& ui, std::string& first, std::string& second);

// Surveys dataFileName into xMin..zMax, dx, dy, gridNx, gridNy, xFirst and
// dataCount. A record whose z is not finite (nan, inf: a missing value) is
// counted but stays out of zMin and zMax; a file without a finite z fails
// with "No finite z value in the data file", zMin and zMax unchanged.
// Done on success; Failed after a message, with dataCount 0. A
// record layout that cannot be read and a file in which no record differs
// from the first in both x and y (no grid size can be derived) are failures
// too. On success it may keep the z values in s.surveyValues for the
// ordered load (see survey_cache.h); otherwise that is empty.
[[nodiscard]] StageResult surveyDataFile(AppState& s, Ui& ui);
// The same, keeping values only within keepRoom bytes instead of the room
// the process has: tests give it the room of a tight memory limit.
[[nodiscard]] StageResult surveyDataFile(AppState& s, Ui& ui, std::uint64_t keepRoom);

}  // namespace gridtint
