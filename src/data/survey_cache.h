// SPDX-License-Identifier: GPL-3.0-or-later
// The z values a survey read, in file order, kept for the ordered load that
// normally follows it, so that the file is parsed once instead of twice.
//
// The values are those of the z field as read, before any logarithm (the
// load applies takeLog as it stands when it runs), one for every record the
// load would read without failing. They are kept only while nothing the
// load depends on has changed: the same path naming the same regular file
// with the same size and times, and the same columnCount, zColumn and
// headerLines. A survey with useRepair set keeps nothing, since the binned
// load needs x and y as well and a scattered file may hold far more records
// than its grid. Keeping is only a shortcut: whenever the values cannot be
// had or held, the load reads the file again, to the same grid.
//
// Memory: 8 bytes a record, in address space reserved for as many records
// as the file could hold (a record takes at least one byte a field; a
// compressed file's text could be of any length), but
// never more than three quarters of the room the process has (memoryRoom):
// a file with more records stops the keeping, not the survey. The survey
// hands the unused address space back when it ends, and drops everything
// when it fails. The ordered load takes the values as the grid itself when
// they lie in the grid's order (x varying first), or copies them and hands
// their pages back as it goes; the values never stand beside a grid they
// cannot fill, nor in the way of the grid's allocation.
//
// The survey hands the cache to the load through AppState::surveyValues; the
// chain that runs them drops it when it ends without a load.
//
// Threads: the cache belongs to the thread that made it, which calls every
// member. While a survey adds values, a helper thread has the system back
// the pages a little ahead of them (a fresh page costs the system a clear,
// and on a virtual machine often more; the survey then finds them ready):
// it never reads or writes a value, it only asks for pages of the
// reservation beyond the ones being written, and it has stopped before the
// reservation shrinks or goes (finish, clear).
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/data_stream.h"
#include "platform/large_buffer.h"

namespace gridtint {

struct AppState;

class SurveyCache {
public:
    SurveyCache() = default;
    ~SurveyCache() { clear(); }
    SurveyCache(const SurveyCache&) = delete;
    SurveyCache& operator=(const SurveyCache&) = delete;

    // Drops every value and the memory.
    void clear();

    // Starts keeping values for a survey of s.dataFileName through `in`,
    // just opened, within room bytes (see memoryRoom). Keeps nothing when
    // the settings or the file rule it out.
    void start(const AppState& s, const DataStream& in, std::uint64_t room);
    void add(double z) {
        if (fill_ != end_)
            *fill_++ = z;
        else
            addPastEnd(z);
    }
    // add(finiteOrMissing(z[k * stride])) for k below count.
    void addEach(const double* z, std::size_t stride, std::size_t count) {
        while (count > 0 && active_) {
            const std::size_t room = static_cast<std::size_t>(end_ - fill_);
            if (room == 0) {
                addPastEnd(finiteOrMissing(*z));
                z += stride;
                --count;
                continue;
            }
            const std::size_t n = std::min(room, count);
            double* out = fill_;
            for (std::size_t k = 0; k < n; ++k) out[k] = finiteOrMissing(z[k * stride]);
            fill_ += n;
            z += n * stride;
            count -= n;
        }
    }
    // Ends the survey: the values stay only when it succeeded and the file
    // did not change while it was read, and the address space past them is
    // handed back.
    void finish(const DataStream& in, bool ok);
    // Whether values of a finished survey are held.
    bool holdsValues() const { return valid_; }

    // Whether the values may serve a load with s's settings (the file is
    // not looked at); a load that cannot use them clears them first, so
    // that they never sit beside a grid.
    bool fitsSettings(const AppState& s) const;
    // Whether they serve a load of s through `in`, just opened.
    bool serves(const AppState& s, const DataStream& in) const;

    // The number of values held.
    std::size_t size() const { return size_; }

    // Calls put(values, count, index of the first) for the values in file
    // order, a piece at a time, handing each piece's memory back after its
    // call; the cache is empty after.
    template <class Put>
    void drain(Put put) {
        for (std::size_t index = 0; index < size_;) {
            const std::size_t n = std::min(kPieceValues, size_ - index);
            put(static_cast<const double*>(values_.get() + index), n, index);
            releasePages(values_.get() + index, n * sizeof(double));
            index += n;
        }
        clear();
    }

    // The first count values (count <= size()) as a buffer of their own, to
    // serve as the grid; the memory past them goes back to the system. The
    // cache is empty after.
    LargeArray<double> take(std::size_t count);

private:
    static constexpr std::size_t kPieceValues = (std::size_t(1) << 21) / sizeof(double);

    // Values are added up to end_, a step at a time, so that the helper
    // hears how far they came once a step.
    static constexpr std::size_t kStepValues = (std::size_t(1) << 21) / sizeof(double);
    // How far ahead of the values the helper has pages backed.
    static constexpr std::size_t kBackAhead = std::size_t(4) << 20;
    void addPastEnd(double z);
    void startBacking();
    void backAhead(char* base);
    void stopBacking();

    std::thread backer_;
    std::mutex backMutex_;
    std::condition_variable backWake_;
    std::size_t backTo_ = 0;  // bytes of the reservation to have backed; guarded by backMutex_
    std::atomic<bool> backStop_{false};

    bool active_ = false;  // a survey is adding values
    bool valid_ = false;   // the values of a finished survey are held
    std::string path_;
    FileStamp stamp_;
    int columnCount_ = 0, zColumn_ = 0, headerLines_ = 0;
    // The settings beyond those that change which numbers the z values are.
    struct Reading {
        int separator = 0, decimalComma = 0, xColumn = 0, yColumn = 0, useNoData = 0;
        double noData = 0;
        bool operator==(const Reading&) const = default;
    };
    static Reading readingOf(const AppState& s);
    Reading reading_;
    LargeArray<double> values_;
    std::size_t capacity_ = 0;
    double* fill_ = nullptr;
    double* end_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace gridtint
