// Following a data file that grows while it is shown: what has been taken
// from the file so far (its identity, the byte offset of the complete lines
// read, the survey of their records), the check that tells an append from a
// replacement, and the update of the grid and the survey fields in place
// from the appended records alone.
//
// It does not build the map or the image, decide the color range, run
// dialogs or watch the file for changes; the shell and the window do. It
// reads the file with plain positioned reads of its own (no DataStream),
// so that an append costs the appended bytes and nothing else, and counts
// every byte it reads.
//
// Only what the one-at-a-time reader would read identically is taken
// incrementally: records of plain numbers (see convertPlainNumber) on
// complete lines. Anything else (a token the careful scanner would be
// needed for, a header that does not end, a settings combination the
// follower does not model) makes check() ask for the whole chain again,
// which then reads the file as any load does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.h"

namespace gridtint {

// The survey of surveyDataFile, kept record by record so that it can go on
// where it stopped: the same ranges, steps, grid size and record count as
// a survey of the file up to the last record given.
class SurveyTracker {
public:
    // xFirstBefore: the state's xFirst before the survey, which it keeps
    // while no grid dimension has been found.
    explicit SurveyTracker(int xFirstBefore = 0) : xFirst_(xFirstBefore) {}
    // One record as read; z before takeLog (takeLog says whether to apply it).
    void add(double x, double y, double z, bool takeLog);

    int count() const { return count_; }
    bool hasZ() const { return zMin_ <= zMax_; }
    // True once the first row (or column) has given a dimension.
    bool hasGrid() const { return gridNx_ != 0 || gridNy_ != 0; }

    // The survey's results as surveyDataFile stores them.
    struct Result {
        double xMin, xMax, yMin, yMax, zMin, zMax, dx, dy;
        int gridNx, gridNy, xFirst, dataCount;
    };
    // Valid when count() >= 1, hasGrid() and hasZ().
    Result result() const;

private:
    int count_ = 0;
    double x1_ = 0, y1_ = 0;
    bool xAlongFirst_ = false;
    double xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
    double zMin_ = 0, zMax_ = 0;
    double dx_ = -1, dy_ = -1;
    int gridNx_ = 0, gridNy_ = 0, xFirst_ = 0;
};

// The value a surveyed double has in the state once the "Data" dialog
// showed it (15 significant digits) and its OK read it back.
double asAccepted(double v);

// What check() found.
enum class FollowChange {
    None,        // nothing new: no complete line was added
    Appended,    // complete records were appended; apply() takes them
    Reload,      // replaced, truncated, rewritten, or not readable piecemeal
    Unreadable,  // the file cannot be opened or examined any more
};

// What apply() did.
enum class FollowApplied {
    Updated,       // dataGrid and the survey fields hold the grown file's data
    Reload,        // the appended records change what a fresh load would
                   // derive beyond an in-place update: load it again
    RepairFailed,  // a binned grid keeps empty cells after its repair passes
};

class FileFollower {
public:
    // Takes s as it shows its loaded file now: reads that file's complete
    // lines from its start, surveys them and, for a binned grid, places
    // them, so that later appends carry on from there. Survey fields of s
    // that differ from what the survey gives (as the "Data" dialog accepts
    // it) were typed by the user and are kept as they are from then on; the
    // others follow the survey as the file grows. Records beyond those the
    // grid holds are taken by the next apply(). False when the file cannot
    // be followed piecemeal (check() then always asks for a reload); the
    // reason is in problem().
    bool mark(const AppState& s);
    bool marked() const { return marked_; }
    // Drops what was taken: check() asks for a reload at every change until
    // mark() runs again.
    void forget() { fail("forgotten"); }
    const std::string& problem() const { return problem_; }

    // Looks at the file: its identity, its size, the few KB before the
    // offset read so far (to see a rewrite), and the bytes appended since.
    // A last line without its line feed is kept back until it has one.
    FollowChange check();

    // Takes the records check() found into s: an ordered grid gains rows
    // (columns when y varies first), the cells not yet read being missing
    // values; a binned grid places the records into their cells (cellOf)
    // and is repaired again from the placed values. The survey fields that
    // follow the survey are updated as the "Data" dialog would store them.
    // The view window, the pick and every other setting are left alone; map
    // and image are marked stale. On RepairFailed, repairText holds the
    // load's message.
    FollowApplied apply(AppState& s, std::string& repairText);

    // Bytes read since the follower was made: appended bytes (each read
    // once), bytes read again to check for a rewrite, and bytes read by
    // mark().
    struct Counts {
        long long appended = 0;
        long long checked = 0;
        long long marked = 0;
    };
    const Counts& bytesRead() const { return counts_; }
    // The offset up to which complete lines were taken.
    long long offset() const { return offset_; }

    // How many bytes before the offset check() reads again.
    static constexpr long long kCheckBytes = 4096;

private:
    struct Identity {
        unsigned long long device = 0, inode = 0;
        long long size = -1;
    };
    struct Record {
        double x, y, z;
    };

    bool fail(const std::string& why);
    bool parseLines(const char* p, const char* e);
    bool takeNumber(double v);
    void placeBinned(const AppState& s, const Record& r);
    FollowApplied applyOrdered(AppState& s);
    FollowApplied applyBinned(AppState& s, std::string& repairText);
    void followSurvey(AppState& s, const SurveyTracker::Result& r) const;
    bool surveyStaysPut(const AppState& s, const SurveyTracker::Result& r) const;

    bool marked_ = false;
    std::string problem_;
    std::string path_;
    Identity id_;
    long long offset_ = 0;         // end of the complete lines taken
    std::string partial_;          // bytes after offset_ read already, without a line feed
    std::string tail_;             // the bytes just before offset_ + partial_, for the rewrite check
    long long headerLeft_ = 0;     // line feeds of the header still to come
    std::vector<double> fields_;   // numbers of a record not yet complete
    int columnCount_ = 0, xColumn_ = 0, yColumn_ = 0, zColumn_ = 0;
    bool takeLog_ = false;
    bool binned_ = false;
    SurveyTracker tracker_;
    long long snapshotAt_ = -1;            // the record count the load surveyed
    std::optional<SurveyTracker> atLoad_;  // the survey at that count
    std::vector<Record> pending_;  // complete records not yet applied
    // The settings the grid was loaded with.
    int gridNx_ = 0, gridNy_ = 0, xFirst_ = 0;
    // Which survey fields follow the survey (not typed by the user).
    struct Follows {
        bool xMin, xMax, yMin, yMax, zMin, zMax, dx, dy, gridNx, gridNy, xFirst, dataCount;
    } follows_{};
    // Ordered: records the grid holds. Binned: the placed values before
    // the repair, gridNy x gridNx, and the last empty count.
    long long inGrid_ = 0;
    std::vector<double> placed_;
    Counts counts_;
};

}  // namespace gridtint
