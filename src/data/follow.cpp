// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "data/data_stream.h"
#include "data/fast_number.h"
#include "data/grid_layout.h"
#include "data/grid_loader.h"
#include "data/reader.h"
#include "data/repair.h"
#include "platform/exchange.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// A file descriptor closed on every path.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads exactly n bytes at offset into out (appended); false on a short read.
bool readAt(int fd, long long offset, std::size_t n, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + start + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            out.resize(start + got);
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The file is read this much at a time, so that a growth of any size costs
// this much memory beyond its records.
constexpr std::size_t kPiece = std::size_t(4) << 20;

// No plain number is this long: the careful reader takes such a token.
constexpr std::size_t kLongestToken = 4096;

// Whether text (no white space in it) can still grow into a plain number.
// One that cannot may already hold numbers the careful reader takes apart
// ("5.5.0" is 5.5 and .0), which the survey counts before any white space.
bool mayGrowIntoPlainNumber(const char* p, const char* e) {
    if (p < e && (*p == '+' || *p == '-')) ++p;
    if (p < e && !isDecimalDigit(*p) && *p != '.') {
        static constexpr std::string_view kWords[] = {"infinity", "nan"};
        const std::size_t n = static_cast<std::size_t>(e - p);
        for (std::string_view w : kWords) {
            if (n > w.size()) continue;
            bool prefix = true;
            for (std::size_t i = 0; i < n && prefix; ++i) prefix = (p[i] | 0x20) == w[i];
            if (prefix) return true;
        }
        return false;
    }
    bool digits = false;
    while (p < e && isDecimalDigit(*p)) ++p, digits = true;
    if (p < e && *p == '.')
        for (++p; p < e && isDecimalDigit(*p); ++p) digits = true;
    if (p == e) return true;
    if (!digits || (*p != 'e' && *p != 'E')) return false;
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    while (p < e && isDecimalDigit(*p)) ++p;
    return p == e;
}

int ceilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

void SurveyTracker::add(double x, double y, double z, bool takeLog) {
    ++count_;
    if (count_ == 1) {
        scan_ = GridScan::first(x, y, GridScan::surveyZ(z, takeLog), xFirstBefore_);
        return;
    }
    if (count_ == 2) scan_.second(x);
    scan_.add(x, y, z, takeLog, count_);
}

SurveyTracker::Result SurveyTracker::result() const {
    const GridScan& g = scan_;
    Result r{g.xMin, g.xMax, g.yMin, g.yMax, g.zMin, g.zMax, g.dx, g.dy, g.gridNx, g.gridNy, g.xFirst, count_};
    if (g.gridNx != 0)
        r.gridNy = static_cast<int>(rowsOf(count_, g.gridNx, false));
    else if (g.gridNy != 0)
        r.gridNx = static_cast<int>(rowsOf(count_, g.gridNy, false));
    return r;
}

double asAccepted(double v) {
    double out = v;
    return scanReal(showReal(v), out) ? out : v;
}

bool FileFollower::fail(const std::string& why) {
    marked_ = false;
    stale_ = false;
    quiet_ = false;
    problem_ = why;
    pending_.clear();
    return false;
}

bool FileFollower::staleMark(const std::string& why) {
    fail(why);
    stale_ = true;
    return false;
}

bool FileFollower::compareWithLoad(const char* bytes, std::size_t n) {
    while (!loadReads_.empty()) {
        const FileRead& next = loadReads_.front();
        const long long at = digest_.size();
        if (next.bytes > at + static_cast<long long>(n)) break;
        const std::size_t k = static_cast<std::size_t>(next.bytes - at);
        digest_.add(bytes, k);
        bytes += k;
        n -= k;
        if (digest_.value() != next.digest) return false;
        loadReads_.erase(loadReads_.begin());
    }
    digest_.add(bytes, n);
    return true;
}

bool FileFollower::settle(int fd, const std::string& why) {
    // The rest of the bytes the shown data were read from, compared only.
    std::string piece;
    while (!loadReads_.empty()) {
        if (cancel_ && cancel_->load(std::memory_order_relaxed)) return fail("stopped");
        const long long at = digest_.size();
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(kPiece), loadReads_.back().bytes - at));
        piece.clear();
        if (!readAt(fd, at, n, piece)) return staleMark("the file is shorter than when it was loaded");
        counts_.marked += static_cast<long long>(n);
        if (!compareWithLoad(piece.data(), n)) return staleMark("the file changed since it was loaded");
    }
    // Bytes beyond those the load read came since: only a load shows them.
    const long long loadEnd = loadEnd_;
    fail(why);
    quiet_ = id_.size == loadEnd;
    return false;
}

bool FileFollower::takeNumber(double v) {
    fields_.push_back(v);
    if (static_cast<int>(fields_.size()) < columnCount_) return true;
    // Two of the three may name the same field.
    const Record r{fields_[xColumn_ - 1], fields_[yColumn_ - 1], fields_[zColumn_ - 1]};
    fields_.clear();
    tracker_.add(r.x, r.y, r.z, takeLog_);
    if (marking_ && binned_) {
        placeBinned(*marking_, r);
    } else if (marking_ && inGrid_ < loadedRecords_) {
        ++inGrid_;  // the grid holds it already
    } else {
        pending_.push_back(r);
    }
    return true;
}

bool FileFollower::take(DataStream& numbers, const char* p, const char* e, long long at) {
    const char* const start = p;
    // The header's line feeds first: anything may stand in a header line.
    while (headerLeft_ > 0 && p < e) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
        if (!lf) {
            partial_.clear();
            return true;
        }
        p = lf + 1;
        --headerLeft_;
    }
    // A number is taken once white space follows it, as the survey takes
    // it; what follows the last white space may still grow.
    const char* cut = e;
    while (cut > p && !isNumberSpace(cut[-1])) --cut;
    if (static_cast<std::size_t>(e - cut) > kLongestToken || !mayGrowIntoPlainNumber(cut, e)) return false;
    std::string rest(cut, e);
    // The numbers before it, read by the stream the survey and the loads
    // read with; one that is not plain is left to a full load.
    numbers.openText(std::string_view(p, static_cast<std::size_t>(cut - p)), at + (p - start) == 0);
    for (;;) {
        const double* ready = nullptr;
        if (const std::size_t n = numbers.readyValues(ready)) {
            for (std::size_t k = 0; k < n; ++k) takeNumber(ready[k]);
            numbers.takeValues(n);
            continue;
        }
        double v = 0;
        const int got = numbers.readPlainDouble(v);
        if (got == -1) break;
        if (got != 1) return false;
        takeNumber(v);
    }
    partial_ = std::move(rest);
    return true;
}

FileFollower::Read FileFollower::readOn(int fd, long long to, long long& counted) {
    std::string buf;
    // Each piece, with the number cut at its end before, is one block of
    // the stream: no plain number is then cut in two. An append is a few
    // hundred KB at most times: waking helper threads for it would cost
    // more than they save.
    BulkOptions oneThread;
    oneThread.threads = 1;
    DataStream numbers(static_cast<std::size_t>(std::min<long long>(static_cast<long long>(kPiece), std::max(0LL, to - readEnd_))) +
                           kLongestToken + 8,
                       oneThread);
    while (readEnd_ < to) {
        if (cancel_ && cancel_->load(std::memory_order_relaxed)) return Read::Stopped;
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(kPiece), to - readEnd_));
        buf.reserve(partial_.size() + n);
        buf = partial_;
        const std::size_t kept = buf.size();
        const long long at = readEnd_ - static_cast<long long>(kept);
        if (!readAt(fd, readEnd_, n, buf)) return Read::Failed;
        if (!compareWithLoad(buf.data() + kept, n)) return Read::Changed;
        counted += static_cast<long long>(n);
        readEnd_ += static_cast<long long>(n);
        keepTail(buf.data() + kept, n);
        if (!take(numbers, buf.data(), buf.data() + buf.size(), at)) return Read::Careful;
    }
    return Read::Done;
}

void FileFollower::keepTail(const char* bytes, std::size_t n) {
    const std::size_t keep = static_cast<std::size_t>(kCheckBytes);
    if (n >= keep) {
        tail_.assign(bytes + (n - keep), keep);
        return;
    }
    tail_.append(bytes, n);
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
}

bool FileFollower::mark(const AppState& s) {
    if (dataLoaded(s) && (s.gridNx < 1 || s.gridNy < 1 || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx)) {
        *this = FileFollower{};
        return fail("the grid does not match its settings");
    }
    return markSettings(s);
}

bool FileFollower::markSettings(const AppState& s) {
    const Counts counts = counts_;
    const std::atomic<bool>* cancel = cancel_;
    *this = FileFollower{};
    counts_ = counts;
    cancel_ = cancel;
    marked_ = true;
    if (!dataLoaded(s) || s.loadedFileName.empty()) return fail("no data file is loaded");
    path_ = s.loadedFileName;
    OpenFile file(path_);
    if (!file.ok() || !stampOfOpenFile(file.fd(), id_)) return fail("the file cannot be read as a regular file");
    // What the shown data were read from, the shortest read first; each is
    // compared as this read comes to its end.
    if (!s.loadedReads.survey.known() || !s.loadedReads.grid.known())
        return fail("what the shown data were read from is not known");
    loadReads_ = {s.loadedReads.survey, s.loadedReads.grid};
    if (loadReads_[1].bytes < loadReads_[0].bytes) std::swap(loadReads_[0], loadReads_[1]);
    loadEnd_ = loadReads_.back().bytes;
    if (id_.size < loadReads_.back().bytes) return staleMark("the file is shorter than when it was loaded");

    if (!recordLayoutProblem(s).empty()) return settle(file.fd(), "the record layout is refused");
    if (s.gridNx < 1 || s.gridNy < 1) return settle(file.fd(), "the grid does not match its settings");
    // A triangulation is made from all the points at once.
    if (s.gridMethod != 0) return settle(file.fd(), "scattered points are gridded whole");
    columnCount_ = s.columnCount;
    xColumn_ = s.xColumn;
    yColumn_ = s.yColumn;
    zColumn_ = s.zColumn;
    takeLog_ = s.takeLog != 0;
    binned_ = s.useRepair != 0;
    gridNx_ = s.gridNx;
    gridNy_ = s.gridNy;
    xFirst_ = s.xFirst;
    headerLeft_ = std::max(0, s.headerLines);
    tracker_ = SurveyTracker(s.xFirst);
    // What the user typed stays; the rest follows the survey. A binned
    // load sets the steps to its cell widths, which stay while the bounds
    // and the grid size do.
    const unsigned typed = s.typedSurvey;
    auto follows = [typed](unsigned bit) { return (typed & bit) == 0; };
    follows_ = {follows(kTypedXMin),  follows(kTypedXMax),  follows(kTypedYMin),
                follows(kTypedYMax),  follows(kTypedZMin),  follows(kTypedZMax),
                !binned_ && follows(kTypedDx), !binned_ && follows(kTypedDy), follows(kTypedGridNx),
                follows(kTypedGridNy), follows(kTypedXFirst), follows(kTypedDataCount)};

    loadedRecords_ = static_cast<long long>(s.gridNx) * s.gridNy;
    if (binned_) placed_.assign(static_cast<std::size_t>(loadedRecords_), EMPTY_CELL);
    marking_ = &s;
    const Read read = readOn(file.fd(), id_.size, counts_.marked);
    marking_ = nullptr;
    switch (read) {
        case Read::Done:
            break;
        case Read::Failed:
            return fail("the file cannot be read");
        case Read::Careful:
            return settle(file.fd(), "a number needs the careful reader");
        case Read::Stopped:
            return fail("stopped");
        case Read::Changed:
            return staleMark("the file changed since it was loaded");
    }
    if (!loadReads_.empty()) return staleMark("the file is shorter than when it was loaded");
    if (headerLeft_ > 0) return settle(file.fd(), "the header does not end");
    if (!binned_ && inGrid_ < loadedRecords_) return settle(file.fd(), "the file holds fewer records than the grid");
    if (!tracker_.hasGrid() || !tracker_.hasZ()) return settle(file.fd(), "the survey finds no grid");
    if (binned_) {
        inGrid_ = tracker_.count();
        // Points written after the load are placed already; the grid takes
        // them with the first apply(). (A repaired grid counts its cells, so
        // it is taken again once: no harm.)
        const SurveyTracker::Result r = tracker_.result();
        behind_ = r.dataCount != s.dataCount || !surveyStaysPut(s, r) ||
                  (follows_.zMin && s.zMin != asAccepted(r.zMin)) || (follows_.zMax && s.zMax != asAccepted(r.zMax)) ||
                  !gridHoldsPlaced(s);
    }
    return true;
}

// Whether every cell a point falls in holds that point's value in the
// shown grid (the repair fills only empty cells). The counts alone cannot
// tell: a repaired grid counts its cells, which may equal the records, and
// a last record that ended at the end of the file when it was loaded was
// surveyed but not placed.
bool FileFollower::gridHoldsPlaced(const AppState& s) const {
    if (s.dataGrid.rows() != gridNy_ || s.dataGrid.cols() != gridNx_ ||
        placed_.size() != static_cast<std::size_t>(gridNx_) * static_cast<std::size_t>(gridNy_))
        return false;
    const double* shown = s.dataGrid.data();
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (isEmptyCell(placed_[i])) continue;
        if (std::memcmp(&placed_[i], &shown[i], sizeof(double)) != 0) return false;
    }
    return true;
}

void FileFollower::placeBinned(const AppState& s, const Record& r) {
    // As the binned load: a missing z places nothing.
    const double z = recordZ(s, r.z);
    int row, col;
    if (!std::isfinite(z) || !cellOf(s, r.x, r.y, row, col)) return;
    placed_[static_cast<std::size_t>(row) * static_cast<std::size_t>(gridNx_) + static_cast<std::size_t>(col)] = z;
}

FollowChange FileFollower::check() {
    if (!marked_) {
        // A file that is gone is said to be so, whether it was taken or not.
        if (path_.empty()) return FollowChange::Reload;
        if (::access(path_.c_str(), F_OK) != 0) return FollowChange::Unreadable;
        if (quiet_) {
            OpenFile file(path_);
            Identity now;
            if (file.ok() && stampOfOpenFile(file.fd(), now) && now == id_) return FollowChange::None;
        }
        return FollowChange::Reload;
    }
    OpenFile file(path_);
    if (!file.ok()) return FollowChange::Unreadable;
    Identity now;
    if (!stampOfOpenFile(file.fd(), now) || now.device != id_.device || now.inode != id_.inode) return FollowChange::Reload;
    const long long size = now.size;
    if (size < readEnd_) return FollowChange::Reload;
    // A change that kept the size wrote over what was read: an append
    // always grows the file.
    if (size == readEnd_ && now.modifiedNs != id_.modifiedNs) {
        fail("the file was written again in place");
        return FollowChange::Reload;
    }
    // A rewrite that grew the file shows in the bytes just before what was
    // read, where a writer that appends never comes.
    std::string before;
    if (!readAt(file.fd(), readEnd_ - static_cast<long long>(tail_.size()), tail_.size(), before))
        return FollowChange::Reload;
    counts_.checked += static_cast<long long>(before.size());
    if (before != tail_) return FollowChange::Reload;
    // A growth this large is read as a load reads it, with its progress
    // and its Cancel, and without holding its records twice.
    if (size - readEnd_ > kMostAppended) {
        fail("the file grew too much at once");
        return FollowChange::Reload;
    }
    switch (readOn(file.fd(), size, counts_.appended)) {
        case Read::Done:
            break;
        case Read::Failed:  // shortened while it was read
        case Read::Careful:
        case Read::Stopped:
        case Read::Changed:
            fail("a number needs the careful reader");
            return FollowChange::Reload;
    }
    id_ = now;
    return pending_.empty() && !behind_ ? FollowChange::None : FollowChange::Appended;
}

void FileFollower::followSurvey(AppState& s, const SurveyTracker::Result& r) const {
    if (follows_.xMin) s.xMin = asAccepted(r.xMin);
    if (follows_.xMax) s.xMax = asAccepted(r.xMax);
    if (follows_.yMin) s.yMin = asAccepted(r.yMin);
    if (follows_.yMax) s.yMax = asAccepted(r.yMax);
    if (follows_.zMin) s.zMin = asAccepted(r.zMin);
    if (follows_.zMax) s.zMax = asAccepted(r.zMax);
    if (follows_.dx) s.dx = asAccepted(r.dx);
    if (follows_.dy) s.dy = asAccepted(r.dy);
    if (follows_.dataCount) s.dataCount = r.dataCount;
}

bool FileFollower::surveyStaysPut(const AppState& s, const SurveyTracker::Result& r) const {
    return (!follows_.xMin || s.xMin == asAccepted(r.xMin)) && (!follows_.xMax || s.xMax == asAccepted(r.xMax)) &&
           (!follows_.yMin || s.yMin == asAccepted(r.yMin)) && (!follows_.yMax || s.yMax == asAccepted(r.yMax)) &&
           (!follows_.gridNx || s.gridNx == r.gridNx) && (!follows_.gridNy || s.gridNy == r.gridNy);
}

FollowApplied FileFollower::apply(AppState& s, std::string& repairText) {
    repairText.clear();
    if (!marked_ || !tracker_.hasGrid() || !tracker_.hasZ()) return FollowApplied::Reload;
    // The settings the follower took the grid with must still be in force.
    if (s.gridNx != gridNx_ || s.gridNy != gridNy_ || s.xFirst != xFirst_ || (s.useRepair != 0) != binned_ || s.gridMethod != 0 ||
        (s.takeLog != 0) != takeLog_ || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx)
        return FollowApplied::Reload;
    const FollowApplied done = binned_ ? applyBinned(s, repairText) : applyOrdered(s);
    gridNx_ = s.gridNx;
    gridNy_ = s.gridNy;
    // The shown data are now those of every byte read.
    if (done == FollowApplied::Updated) s.loadedReads = {read(), read()};
    return done;
}

FollowApplied FileFollower::applyOrdered(AppState& s) {
    // A grid turned to its axes grows at its first row or column: the
    // whole grid moves, which a load from the start lays out.
    if (s.xDescending || s.yDescending) return FollowApplied::Reload;
    const SurveyTracker::Result r = tracker_.result();
    // The first row (or column) fixes the layout; a survey that now reads
    // it otherwise would load another grid.
    if ((follows_.xFirst && r.xFirst != s.xFirst) || (s.xFirst ? follows_.gridNx && r.gridNx != s.gridNx
                                                               : follows_.gridNy && r.gridNy != s.gridNy))
        return FollowApplied::Reload;
    const long long records = tracker_.count();
    int nx = s.gridNx, ny = s.gridNy;
    // The dimension along which the file grows takes the incomplete row (or
    // column) as well; its missing cells wait as missing values.
    if (s.xFirst && follows_.gridNy) ny = std::max(ny, ceilDiv(records, nx));
    if (!s.xFirst && follows_.gridNx) nx = std::max(nx, ceilDiv(records, ny));
    if (nx != s.gridNx || ny != s.gridNy) {
        Grid<double> grown;
        if (!grown.allocate(ny, nx)) return FollowApplied::Reload;
        std::fill(grown.data(), grown.data() + std::size_t(nx) * std::size_t(ny), kMissing);
        for (int row = 0; row < s.gridNy; ++row)
            std::copy(s.dataGrid[row], s.dataGrid[row] + s.gridNx, grown[row]);
        s.dataGrid = std::move(grown);
        s.gridNx = nx;
        s.gridNy = ny;
    }
    const long long cells = static_cast<long long>(nx) * ny;
    for (const Record& rec : pending_) {
        if (inGrid_ >= cells) break;  // as the load, surplus records are ignored
        const long long k = inGrid_++;
        const int row = static_cast<int>(s.xFirst ? k / nx : k % ny);
        const int col = static_cast<int>(s.xFirst ? k % nx : k / ny);
        s.dataGrid[row][col] = finiteOrMissing(recordZ(s, rec.z));
    }
    pending_.clear();
    followSurvey(s, r);
    noteDataGridChanged(s);
    stampDataLoaded(s);
    return FollowApplied::Updated;
}

FollowApplied FileFollower::applyBinned(AppState& s, std::string& repairText) {
    const SurveyTracker::Result r = tracker_.result();
    // New bounds or a new surveyed grid size would put every point into
    // another cell: only a load from the start gives that grid.
    if (!surveyStaysPut(s, r)) return FollowApplied::Reload;
    for (const Record& rec : pending_) placeBinned(s, rec);
    pending_.clear();
    behind_ = false;
    std::copy(placed_.begin(), placed_.end(), s.dataGrid.data());
    s.gridOrigin = binnedOrigin(s);
    const int empty = countEmptyCells(s);
    followSurvey(s, r);
    if (empty == 0) {
        s.dataCount = r.dataCount;
        noteDataGridChanged(s);
        stampDataLoaded(s);
        return FollowApplied::Updated;
    }
    // The repair runs again from the placed values, as the load runs it.
    const int passes = repairPasses(repairGridOf(s), s.repairFn, s.random, s.repairLoops);
    const int left = countEmptyCells(s);
    if (left != 0) {
        // The load would fail here; the picture built before stays.
        repairText = formatText("%d empty points after %d repair loops", left, passes);
        dropDataStamp(s);
        return FollowApplied::RepairFailed;
    }
    s.dataCount = s.gridNx * s.gridNy;
    noteDataGridChanged(s);
    stampDataLoaded(s);
    return FollowApplied::Updated;
}

}  // namespace gridtint
