// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/survey_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "platform/cpu_count.h"

namespace gridtint {

void SurveyCache::clear() {
    stopBacking();
    values_.reset();
    capacity_ = 0;
    fill_ = end_ = nullptr;
    size_ = 0;
    active_ = valid_ = false;
}

void SurveyCache::start(const AppState& s, const DataStream& in, std::uint64_t room) {
    clear();
    // A negative header count is skipped differently by the survey and the
    // loads; they read alike from 0 on.
    if (s.useRepair != 0 || s.headerLines < 0 || s.columnCount < 1 || !in.stamp(stamp_) || stamp_.size < 0) return;
    // Every field of a record takes at least one byte, and the last record
    // may end the file without a separator. A quarter of the room stays
    // for the rest of the run (map, image, canvas); a survey that fills
    // the rest stops keeping.
    // A compressed file's text may be any size: the room alone bounds it
    // (address space, backed only as the values come).
    std::uint64_t records = static_cast<std::uint64_t>(stamp_.size) / static_cast<std::uint64_t>(s.columnCount) + 2;
    if (in.compression() != Compression::None) records = UINT64_MAX;
    records = std::min<std::uint64_t>(records, room / 4 * 3 / sizeof(double));
    if (records == 0) return;
    backStop_.store(false, std::memory_order_relaxed);
    values_ = reserveLargeArray<double>(static_cast<std::size_t>(records));
    if (!values_) return;  // the load will read the file
    capacity_ = static_cast<std::size_t>(records);
    fill_ = values_.get();
    end_ = fill_ + std::min(capacity_, kStepValues);
    path_ = s.dataFileName;
    columnCount_ = s.columnCount;
    zColumn_ = s.zColumn;
    headerLines_ = s.headerLines;
    reading_ = readingOf(s);
    active_ = true;
}

// The end of a step: the next one, while the reservation lasts. More records
// than the file's size allowed mean it grew while it was read, and the load
// must read it again.
void SurveyCache::addPastEnd(double z) {
    if (!active_) return;
    double* const last = values_.get() + capacity_;
    if (end_ == last) {
        clear();
        return;
    }
    end_ = end_ + std::min<std::size_t>(kStepValues, static_cast<std::size_t>(last - end_));
    // Started once the survey has set up its own buffers: backing pages
    // holds the process's map of its memory, which allocating them waits for.
    if (!backer_.joinable() && !backStop_.load(std::memory_order_relaxed)) startBacking();
    if (backer_.joinable()) {
        const std::size_t written = static_cast<std::size_t>(fill_ - values_.get()) * sizeof(double);
        {
            std::lock_guard<std::mutex> lock(backMutex_);
            backTo_ = std::min(capacity_ * sizeof(double), written + kBackAhead);
        }
        backWake_.notify_one();
    }
    *fill_++ = z;
}

// Only worth a thread where a survey keeps many values and a second core
// can clear their pages meanwhile.
void SurveyCache::startBacking() {
#ifdef MADV_POPULATE_WRITE
    const std::size_t bytes = capacity_ * sizeof(double);
    if (bytes < (std::size_t(8) << 20) || usableCores() < 2) {
        backStop_.store(true, std::memory_order_relaxed);  // not again in this survey
        return;
    }
    const std::size_t written = static_cast<std::size_t>(fill_ - values_.get()) * sizeof(double);
    backTo_ = std::min(bytes, written + kBackAhead);
    try {
        backer_ = std::thread([this, base = reinterpret_cast<char*>(values_.get())] { backAhead(base); });
    } catch (const std::system_error&) {
        // Without the helper the survey's own writes fault the pages in.
        backStop_.store(true, std::memory_order_relaxed);
    }
#endif
}

void SurveyCache::backAhead(char* base) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kPiece = std::size_t(1) << 21;
    std::size_t backed = 0;
    std::unique_lock<std::mutex> lock(backMutex_);
    for (;;) {
        backWake_.wait(lock, [&] { return backStop_.load(std::memory_order_relaxed) || backTo_ > backed; });
        if (backStop_.load(std::memory_order_relaxed)) return;
        const std::size_t to = backTo_;
        lock.unlock();
        for (; backed < to; backed += kPiece) {
            // Pages already written stay as they are; a refusal (an old
            // system, no memory to spare) leaves the faults to the survey.
            if (backStop_.load(std::memory_order_relaxed) ||
                ::madvise(base + backed, std::min(kPiece, to - backed), MADV_POPULATE_WRITE) != 0)
                return;
        }
        lock.lock();
    }
#else
    (void)base;
#endif
}

void SurveyCache::stopBacking() {
    if (!backer_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(backMutex_);
        backStop_.store(true, std::memory_order_relaxed);
    }
    backWake_.notify_one();
    backer_.join();
}

void SurveyCache::finish(const DataStream& in, bool ok) {
    stopBacking();
    FileStamp now;
    if (!active_ || !ok || !in.stamp(now) || !(now == stamp_)) {
        clear();
        return;
    }
    active_ = false;
    valid_ = true;
    size_ = static_cast<std::size_t>(fill_ - values_.get());
    fill_ = end_ = nullptr;
    shrinkReserved(values_, size_);
}

LargeArray<double> SurveyCache::take(std::size_t count) {
    count = std::min(count, size_);
    // The address space past the values taken is not the grid's to keep.
    shrinkReserved(values_, count);
    LargeArray<double> taken = std::move(values_);
    clear();
    return taken;
}

SurveyCache::Reading SurveyCache::readingOf(const AppState& s) {
    return Reading{s.fieldSeparator, s.decimalComma, s.xColumn, s.yColumn, s.useNoData,
                   s.useNoData ? s.noDataValue : 0.0};
}

bool SurveyCache::fitsSettings(const AppState& s) const {
    return valid_ && s.dataFileName == path_ && s.columnCount == columnCount_ && s.zColumn == zColumn_ &&
           s.headerLines == headerLines_ && readingOf(s) == reading_;
}

bool SurveyCache::serves(const AppState& s, const DataStream& in) const {
    FileStamp now;
    return fitsSettings(s) && in.stamp(now) && now == stamp_;
}

}  // namespace gridtint
