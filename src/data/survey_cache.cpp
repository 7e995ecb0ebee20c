#include "data/survey_cache.h"

#include <algorithm>
#include <cstdint>

namespace gridtint {

void SurveyCache::clear() {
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
    std::uint64_t records = static_cast<std::uint64_t>(stamp_.size) / static_cast<std::uint64_t>(s.columnCount) + 2;
    records = std::min<std::uint64_t>(records, room / 4 * 3 / sizeof(double));
    if (records == 0) return;
    values_ = reserveLargeArray<double>(static_cast<std::size_t>(records));
    if (!values_) return;  // the load will read the file
    capacity_ = static_cast<std::size_t>(records);
    fill_ = values_.get();
    end_ = fill_ + capacity_;
    path_ = s.dataFileName;
    columnCount_ = s.columnCount;
    zColumn_ = s.zColumn;
    headerLines_ = s.headerLines;
    active_ = true;
}

// More records than the file's size allowed: it grew while it was read, and
// the load must read it again.
void SurveyCache::addPastEnd() {
    if (active_) clear();
}

void SurveyCache::finish(const DataStream& in, bool ok) {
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

bool SurveyCache::fitsSettings(const AppState& s) const {
    return valid_ && s.dataFileName == path_ && s.columnCount == columnCount_ && s.zColumn == zColumn_ &&
           s.headerLines == headerLines_;
}

bool SurveyCache::serves(const AppState& s, const DataStream& in) const {
    FileStamp now;
    return fitsSettings(s) && in.stamp(now) && now == stamp_;
}

}  // namespace gridtint
