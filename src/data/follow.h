// SPDX-License-Identifier: GPL-3.0-or-later
// Following a data file that grows while it is shown: what has been taken
// from the file so far (its identity, the byte offset of the complete lines
// read, the survey of their records), the check that tells an append from a
// replacement, and the update of the grid and the survey fields in place
// from the appended records alone.
//
// It does not build the map or the image, decide the color range, run
// dialogs or watch the file for changes; the shell and the window do. It
// reads the file with positioned reads, a few MB at a time, so that an
// append costs the appended bytes and nothing else, and counts every byte
// it reads; the numbers in those bytes are read by the DataStream that the
// survey and the loads read with (DataStream::openText).
//
// What is shown must be what a fresh open of the file shows: the first read
// of following compares its bytes with those the survey and the load took
// (a digest of each read, AppState::loadedReads), so that a file written
// again while they read it, or before following began, is loaded again
// rather than followed from bytes it no longer holds.
//
// Only what the one-at-a-time reader would read identically is taken
// incrementally: plain numbers (see convertPlainNumber), each once white
// space follows it, as the survey counts it. Anything else (a token the
// careful scanner would be needed for, a header that does not end, a
// growth beyond kMostAppended, a settings combination the follower does
// not model) makes check() ask for the whole chain again, which then reads
// the file as any load does, with its progress and its Cancel.
//
// Threads: a FileFollower belongs to one thread at a time; mark() may run
// on another thread than the one that goes on with check() and apply(),
// handed over with the usual synchronisation (a join). Only the cancel
// flag is shared while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/block_reader.h"
#include "data/byte_digest.h"
#include "data/data_stream.h"
#include "data/grid_layout.h"

namespace gridtint {

struct AppState;

// The survey of surveyDataFile, kept record by record so that it can go on
// where it stopped: the same ranges, steps, grid size and record count as
// a survey of the file up to the last record given.
class SurveyTracker {
public:
    // xFirstBefore: the state's xFirst before the survey, which it keeps
    // while no grid dimension has been found.
    explicit SurveyTracker(int xFirstBefore = 0) : xFirstBefore_(xFirstBefore) {}
    // One record as read; z before takeLog (takeLog says whether to apply it).
    void add(double x, double y, double z, bool takeLog);

    int count() const { return count_; }
    bool hasZ() const { return count_ >= 1 && scan_.hasZ(); }
    // True once the first row (or column) has given a dimension.
    bool hasGrid() const { return count_ >= 1 && scan_.hasGrid(); }

    // The survey's results as surveyDataFile stores them.
    struct Result {
        double xMin, xMax, yMin, yMax, zMin, zMax, dx, dy;
        int gridNx, gridNy, xFirst, dataCount;
    };
    // Valid when count() >= 1, hasGrid() and hasZ().
    Result result() const;

private:
    int count_ = 0;
    int xFirstBefore_ = 0;
    GridScan scan_{};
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
    // Takes s as it shows its loaded file now: reads that file's numbers
    // from its start, surveys them and, for a binned grid, places them, so
    // that later appends carry on from there. The survey fields that
    // s.typedSurvey names were typed by the user and are kept as they are
    // from then on; the others follow the survey as the file grows. Records
    // beyond those the grid holds are taken by the next apply().
    //
    // The bytes it reads are compared with those the survey and the load of
    // s read (s.loadedReads, as each read them): when the file no longer
    // holds them (it was written again since, or while they read it), s
    // does not show the file, and the mark fails with stale() true.
    //
    // False when the file cannot be followed piecemeal, the reason in
    // problem(): check() then asks for a reload at every change of the file
    // (at every look when stale(), or when what s shows could not be told
    // to be the file's).
    bool mark(const AppState& s);
    // mark() from the settings of s alone, without looking at its grids:
    // for a copy of the settings taken while the grid stays with its
    // owner. Stops, false, when the cancel flag is set.
    bool markSettings(const AppState& s);
    // A flag that, once set, stops a mark (or a check) between two pieces
    // read; null for none. It must outlive the follower's use of it.
    void setCancel(const std::atomic<bool>* flag) { cancel_ = flag; }
    bool marked() const { return marked_; }
    // True when the last mark found that the file no longer holds the bytes
    // the shown data were read from.
    bool stale() const { return stale_; }
    // Drops what was taken: check() asks for a reload at every look until
    // mark() runs again.
    void forget() { fail("forgotten"); }
    const std::string& problem() const { return problem_; }

    // Looks at the file: its identity, its size and time of change (a
    // change that kept the size is a rewrite), the few KB before the
    // offset read so far (to see a rewrite), and the bytes appended since,
    // a few MB at a time. A last number without white space after it is
    // kept back until it has some; one that grows beyond a few KB, or a
    // growth beyond kMostAppended, asks for a reload. Unmarked, it asks
    // for one (or says the file is gone), except while the file is as the
    // failed mark found it and the shown data were read from it: nothing
    // changed then.
    FollowChange check();
    // The largest growth check() reads itself.
    static constexpr long long kMostAppended = 64LL << 20;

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
    // The offset up to which the file's bytes were taken (a number still
    // without white space after it is not).
    long long offset() const { return readEnd_ - static_cast<long long>(partial_.size()); }
    // The bytes read so far, from the file's start, with their digest: what
    // the data of a state updated by apply() were read from.
    FileRead read() const { return {readEnd_, digest_.value()}; }

    // How many bytes before the offset check() reads again.
    static constexpr long long kCheckBytes = 4096;

private:
    using Identity = FileStamp;
    struct Record {
        double x, y, z;
    };

    enum class Read { Done, Failed, Careful, Stopped, Changed };
    bool fail(const std::string& why);
    // The mark fails for why, the file as it was loaded or not.
    bool staleMark(const std::string& why);
    // The mark fails for why, for a reason of the file's or the settings'
    // own: check() stays quiet while the file does not change, once the
    // rest of the bytes the load read are found as they were.
    bool settle(int fd, const std::string& why);
    // Adds bytes read at the digest's end to it, comparing it with each of
    // the load's reads it comes to; false at the first that differs.
    bool compareWithLoad(const char* bytes, std::size_t n);
    // Reads the file from readEnd_ up to to, a piece at a time, counting
    // the bytes into counted and taking each piece.
    Read readOn(int fd, long long to, long long& counted);
    // Takes text (partial_ and the bytes read after it, from the file's
    // byte at on): the header's line feeds, then every number white space
    // ends, through numbers; what follows the last white space becomes
    // partial_.
    bool take(DataStream& numbers, const char* p, const char* e, long long at);
    void keepTail(const char* bytes, std::size_t n);
    bool takeNumber(double v);
    bool gridHoldsPlaced(const AppState& s) const;
    void placeBinned(const AppState& s, const Record& r);
    FollowApplied applyOrdered(AppState& s);
    FollowApplied applyBinned(AppState& s, std::string& repairText);
    void followSurvey(AppState& s, const SurveyTracker::Result& r) const;
    bool surveyStaysPut(const AppState& s, const SurveyTracker::Result& r) const;

    bool marked_ = false;
    bool stale_ = false;           // the file does not hold what the shown data were read from
    bool quiet_ = false;           // unmarked, but the shown data are the file's as id_ says it
    std::string problem_;
    std::string path_;
    Identity id_;                  // as the last look found it
    ByteDigest digest_;            // of the bytes read, readEnd_ of them
    std::vector<FileRead> loadReads_;  // the load's reads not compared yet, shortest first
    long long loadEnd_ = 0;            // the end of the longest of them
    long long readEnd_ = 0;        // the bytes read so far
    std::string partial_;          // the last of them, not taken yet: a number white space does not end yet
    std::string tail_;             // the bytes just before readEnd_, for the rewrite check
    const std::atomic<bool>* cancel_ = nullptr;
    const AppState* marking_ = nullptr;  // while mark() reads: the state whose grid holds the records
    long long headerLeft_ = 0;     // line feeds of the header still to come
    std::vector<double> fields_;   // numbers of a record not yet complete
    int columnCount_ = 0, xColumn_ = 0, yColumn_ = 0, zColumn_ = 0;
    bool takeLog_ = false;
    bool binned_ = false;
    SurveyTracker tracker_;
    long long loadedRecords_ = 0;  // the cells of the grid marked
    std::vector<Record> pending_;  // complete records not yet applied
    bool behind_ = false;          // binned: placed points the grid does not show yet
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
