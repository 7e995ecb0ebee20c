// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/file_samples.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "data/compression.h"
#include "data/data_stream.h"
#include "data/fast_number.h"
#include "data/grid_layout.h"
#include "data/reader.h"

namespace gridtint {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Whole bytes from offset, fewer only at the end of the file.
std::size_t readAt(int fd, long long offset, char* buf, std::size_t want) {
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, buf + got, want - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

struct Point {
    double x, y, z;
};

// The records of single lines, read as the loads read the file: the same
// stream over the line's bytes, the same record reader, the same rules.
class LineRecords {
public:
    explicit LineRecords(const AppState& s) : s_(s), records_(s) {}

    // The record of the line [p, e): exactly one, the line holding nothing
    // after it. False for fewer numbers, more, or anything that is not a
    // number.
    bool read(const char* p, const char* e, Point& out) {
        in_.openText(std::string_view(p, static_cast<std::size_t>(e - p)), false);
        in_.setRecordWidth(recordWidth(s_));
        double x = 0, y = 0, z = 0, after = 0;
        if (records_.read(in_, x, y, z) != 0 || in_.readDouble(after) != -1) return false;
        out = {x, y, finiteOrMissing(recordZ(s_, z))};
        return true;
    }

private:
    const AppState& s_;
    const RecordReader records_;
    // A line of a sample is read whole into a block this long.
    DataStream in_{std::size_t(1) << 12};
};

// The grid as the head shows it.
struct Layout {
    long long dataStart = 0;
    double x1 = 0, y1 = 0, dx = 0, dy = 0;
    bool xAlong = true;
    int along = 0;  // records in the first row (xAlong) or column
};

// Finds the layout in the file's head: the first records, one a line,
// until the first one off both the first row and the first column, by the
// survey's grid rule.
bool findLayout(const AppState& s, LineRecords& lines, const std::string& head, bool wholeFile, Layout& lay) {
    // The reading drops a byte-order mark before the text.
    std::size_t at = head.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    for (int h = 0; h < s.headerLines; ++h) {
        const std::size_t nl = head.find('\n', at);
        if (nl == std::string::npos) return false;
        at = nl + 1;
    }
    lay.dataStart = static_cast<long long>(at);
    GridScan scan{};
    Point before{};  // the record before the one read last
    long long records = 0;
    bool dxSet = false, dySet = false;
    while (at < head.size()) {
        std::size_t nl = head.find('\n', at);
        if (nl == std::string::npos) {
            if (!wholeFile) return false;
            nl = head.size();
        }
        const char* p = head.data() + at;
        const char* e = head.data() + nl;
        at = nl + 1;
        if (std::all_of(p, e, isLineBlank)) continue;
        Point r;
        if (!lines.read(p, e, r)) return false;
        ++records;
        if (records == 1) {
            scan = GridScan::first(r.x, r.y, r.z, s.xFirst);
            lay.x1 = r.x;
            lay.y1 = r.y;
            before = r;
            continue;
        }
        if (records == 2) scan.second(r.x);
        // The first step of each coordinate places the samples, whichever
        // way it goes.
        if (!dxSet && coordinatesDiffer(r.x, lay.x1)) {
            lay.dx = r.x - lay.x1;
            dxSet = true;
        }
        if (!dySet && coordinatesDiffer(r.y, lay.y1)) {
            lay.dy = r.y - lay.y1;
            dySet = true;
        }
        scan.place(r.x, r.y, records);
        if (scan.hasGrid()) {
            lay.xAlong = scan.xAlongFirst;
            lay.along = lay.xAlong ? scan.gridNx : scan.gridNy;
            // The record before starts the second row (or column).
            const bool startsRow =
                lay.xAlong ? !coordinatesDiffer(before.x, lay.x1) : !coordinatesDiffer(before.y, lay.y1);
            return startsRow && lay.along >= 2 && dxSet && dySet;
        }
        before = r;
    }
    return false;
}

// The last whole record of the file, read from its tail.
bool lastRecord(LineRecords& lines, int fd, long long size, long long dataStart, Point& last, long long& lineAt) {
    const long long from = std::max(dataStart, size - 65536);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    tail.resize(readAt(fd, from, tail.data(), tail.size()));
    std::size_t end = tail.size();
    while (end > 0) {
        const std::size_t nl = end > 0 ? tail.rfind('\n', end - 1) : std::string::npos;
        const std::size_t begin = nl == std::string::npos ? 0 : nl + 1;
        if (nl == std::string::npos && from > dataStart) return false;  // a line longer than the tail
        const char* p = tail.data() + begin;
        const char* e = tail.data() + end;
        lineAt = from + static_cast<long long>(begin);
        if (!std::all_of(p, e, isLineBlank)) return lines.read(p, e, last);
        if (nl == std::string::npos) return false;
        end = nl;
    }
    return false;
}

// The full-grid row and column of a record by its coordinates, as the
// ordered load lays the grid out; false off the grid.
bool gridPlace(const Layout& lay, const FileSamples& g, const Point& r, long long& row, long long& col) {
    const double c = std::round((r.x - lay.x1) / lay.dx);
    const double w = std::round((r.y - lay.y1) / lay.dy);
    if (!(c >= 0 && c < g.gridNx && w >= 0 && w < g.gridNy)) return false;
    row = static_cast<long long>(w);
    col = static_cast<long long>(c);
    return true;
}

// The record index of a point of the grid, in file order.
bool gridIndex(const Layout& lay, const FileSamples& g, const Point& r, long long& k) {
    long long row = 0, col = 0;
    if (!gridPlace(lay, g, r, row, col)) return false;
    k = lay.xAlong ? row * g.gridNx + col : col * g.gridNy + row;
    return true;
}

// The byte where record k should start, between the nearest known starts
// around it (the end of the file stands above the last one known).
long long estimatedStart(const std::map<long long, long long>& starts, long long k, long long size) {
    auto above = starts.lower_bound(k);
    if (above != starts.end() && above->first == k) return above->second;
    auto below = std::prev(above);
    if (above == starts.end()) {
        // Beyond every known start: the average record length so far.
        const double perRecord = below->first > 0 ? static_cast<double>(below->second - starts.begin()->second) / below->first
                                                  : static_cast<double>(size - below->second);
        return below->second + static_cast<long long>((k - below->first) * perRecord);
    }
    const double f = static_cast<double>(k - below->first) / static_cast<double>(above->first - below->first);
    return below->second + static_cast<long long>(f * static_cast<double>(above->second - below->second));
}

// Node i of n spread over 0..full-1, and back.
long long fullIndex(int i, int n, int full) {
    return n < 2 ? 0 : std::llround(static_cast<double>(i) * (full - 1) / (n - 1));
}
int nodeIndex(long long f, int n, int full) {
    return full < 2 ? 0 : static_cast<int>(std::llround(static_cast<double>(f) * (n - 1) / (full - 1)));
}

// Every node no sample reached takes the value of a nearest one that did,
// spreading outwards a step at a time.
void fillUnsampled(FileSamples& g, std::vector<char>& done) {
    std::vector<int> front, next;
    for (int i = 0; i < g.rows * g.cols; ++i)
        if (done[static_cast<std::size_t>(i)]) front.push_back(i);
    while (!front.empty()) {
        next.clear();
        for (int i : front) {
            const int r = i / g.cols, c = i % g.cols;
            const int around[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[0] >= g.rows || a[1] < 0 || a[1] >= g.cols) continue;
                const int j = a[0] * g.cols + a[1];
                if (done[static_cast<std::size_t>(j)]) continue;
                done[static_cast<std::size_t>(j)] = 1;
                g.z[static_cast<std::size_t>(j)] = g.z[static_cast<std::size_t>(i)];
                next.push_back(j);
            }
        }
        front.swap(next);
    }
}

// The coarse rows in an order that covers the grid evenly from the start:
// every 64th, then the ones halfway between, and so on.
std::vector<int> spreadOrder(int rows) {
    std::vector<int> order;
    std::vector<char> taken(static_cast<std::size_t>(rows), 0);
    auto take = [&](int r) {
        if (taken[static_cast<std::size_t>(r)]) return;
        taken[static_cast<std::size_t>(r)] = 1;
        order.push_back(r);
    };
    if (rows > 0) take(0);
    if (rows > 1) take(rows - 1);
    for (int step = 64; step >= 1; step /= 2)
        for (int r = 0; r < rows; r += step) take(r);
    return order;
}

}  // namespace

bool sampleDataFile(const AppState& s, FileSamples& out, const FileSampleLimits& limits) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits.seconds));
    out = FileSamples{};
    if (!recordLayoutProblem(s).empty() || limits.maxNodes < 2) return false;
    // Lines of separated fields are records its line reader does not know.
    if (needsSplitter(s)) return false;
    Fd file;
    file.fd = ::open(s.dataFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A compressed file's records cannot be reached at an offset.
    if (compressionOfOpenFile(file.fd) != Compression::None) return false;
    const long long size = static_cast<long long>(st.st_size);

    std::string head(static_cast<std::size_t>(std::min<long long>(size, static_cast<long long>(limits.headBytes))), '\0');
    head.resize(readAt(file.fd, 0, head.data(), head.size()));
    Layout lay;
    LineRecords lines(s);
    if (!findLayout(s, lines, head, static_cast<long long>(head.size()) == size, lay)) return false;
    Point last;
    long long lastAt = 0;
    if (!lastRecord(lines, file.fd, size, lay.dataStart, last, lastAt)) return false;

    // The extent along the other axis from the last record; a row (column)
    // it leaves short is not part of the grid, as the survey counts it.
    FileSamples g;
    g.xFirst = lay.xAlong ? 1 : 0;
    const double lastCol = std::round((last.x - lay.x1) / lay.dx);
    const double lastRow = std::round((last.y - lay.y1) / lay.dy);
    if (lay.xAlong) {
        g.gridNx = lay.along;
        if (!(lastRow >= 1 && lastRow < 1e9 && lastCol >= 0 && lastCol < g.gridNx)) return false;
        g.gridNy = static_cast<int>(lastRow) + (lastCol == g.gridNx - 1 ? 1 : 0);
    } else {
        g.gridNy = lay.along;
        if (!(lastCol >= 1 && lastCol < 1e9 && lastRow >= 0 && lastRow < g.gridNy)) return false;
        g.gridNx = static_cast<int>(lastCol) + (lastRow == g.gridNy - 1 ? 1 : 0);
    }
    if (g.gridNx < 2 || g.gridNy < 2) return false;
    const double xEnd = lay.x1 + (g.gridNx - 1) * lay.dx, yEnd = lay.y1 + (g.gridNy - 1) * lay.dy;
    g.xMin = std::min(lay.x1, xEnd);
    g.xMax = std::max(lay.x1, xEnd);
    g.yMin = std::min(lay.y1, yEnd);
    g.yMax = std::max(lay.y1, yEnd);

    g.cols = std::min(g.gridNx, limits.maxNodes);
    g.rows = std::min(g.gridNy, limits.maxNodes);
    g.z.assign(static_cast<std::size_t>(g.cols) * static_cast<std::size_t>(g.rows), kMissing);
    std::vector<char> done(g.z.size(), 0);
    // Where records start, as far as known: line lengths vary, so each
    // sample read corrects the estimates of the ones after it.
    std::map<long long, long long> starts{{0, lay.dataStart}};
    long long lastIndex = 0;
    if (gridIndex(lay, g, last, lastIndex)) starts[lastIndex] = lastAt;

    // The record on the first whole line after a byte before record k's
    // estimated start (so that a line starting right there is found whole),
    // with the byte its line starts at.
    auto readNear = [&](long long k, Point& r, long long& lineAt) {
        char buf[1024];
        const long long at = std::max(lay.dataStart, estimatedStart(starts, k, size) - 1);
        const std::size_t got = readAt(file.fd, at, buf, sizeof buf);
        const char* p = buf;
        const char* e = buf + got;
        if (at > lay.dataStart) {
            p = static_cast<const char*>(std::memchr(buf, '\n', got));
            if (!p) return false;
            ++p;
        }
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
        if (!nl && at + static_cast<long long>(got) < size) return false;  // a line longer than the buffer
        lineAt = at + (p - buf);
        return lines.read(p, nl ? nl : e, r);
    };
    for (int ci : spreadOrder(g.rows)) {
        if (Clock::now() > deadline) break;
        const long long row = fullIndex(ci, g.rows, g.gridNy);
        for (int cj = 0; cj < g.cols; ++cj) {
            const long long col = fullIndex(cj, g.cols, g.gridNx);
            const long long k = lay.xAlong ? row * g.gridNx + col : col * g.gridNy + row;
            // A sample that lands off its node has taught where records
            // start around it: a second read comes closer.
            for (int attempt = 0; attempt < 2; ++attempt) {
                Point r;
                long long lineAt = 0, fr = 0, fc = 0;
                if (!readNear(k, r, lineAt) || !gridPlace(lay, g, r, fr, fc)) break;
                starts[lay.xAlong ? fr * g.gridNx + fc : fc * g.gridNy + fr] = lineAt;
                const int nr = nodeIndex(fr, g.rows, g.gridNy), nc = nodeIndex(fc, g.cols, g.gridNx);
                const std::size_t node = static_cast<std::size_t>(nr) * g.cols + static_cast<std::size_t>(nc);
                if (!done[node]) ++g.sampled;
                done[node] = 1;
                g.z[node] = r.z;
                if (nr == ci && nc == cj) break;
            }
        }
    }
    if (g.sampled == 0) return false;
    fillUnsampled(g, done);

    bool any = false;
    for (double z : g.z) {
        if (isMissing(z)) continue;
        g.zMin = any ? std::min(g.zMin, z) : z;
        g.zMax = any ? std::max(g.zMax, z) : z;
        any = true;
    }
    if (!any) return false;
    out = std::move(g);
    return true;
}

}  // namespace gridtint
