#include "data/survey_cache.h"

#include <sys/mman.h>

#include <cstdint>

namespace gridtint {

namespace {

constexpr std::size_t kChunkBytes = std::size_t(1) << 21;

// A chunk on a boundary of its own size, so that the system can back it
// with one large page instead of hundreds of small ones, each of which
// would cost a fault when first written.
void* mapChunk() {
    void* p = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t(kChunkBytes) - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    std::size_t tail = start + 2 * kChunkBytes - (aligned + kChunkBytes);
    if (tail) ::munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
    adviseLargePages(reinterpret_cast<void*>(aligned), kChunkBytes);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace


SurveyCache& SurveyCache::instance() {
    static SurveyCache cache;
    return cache;
}

// Chunks are mapped and unmapped directly so that each one released while
// the grid fills goes back to the system at once, not to a heap that may
// keep it.
void SurveyCache::releaseChunk(std::size_t k) {
    if (chunks_[k]) ::munmap(chunks_[k], kChunkBytes);
    chunks_[k] = nullptr;
}

void SurveyCache::clear() {
    for (std::size_t k = 0; k < chunks_.size(); ++k) releaseChunk(k);
    chunks_.clear();
    chunks_.shrink_to_fit();
    fill_ = chunkEnd_ = nullptr;
    size_ = 0;
    active_ = valid_ = false;
}

void SurveyCache::start(const AppState& s, const DataStream& in) {
    clear();
    // A negative header count is skipped differently by the survey and the
    // loads; they read alike from 0 on.
    if (s.useRepair != 0 || s.headerLines < 0 || !in.stamp(stamp_)) return;
    path_ = s.dataFileName;
    columnCount_ = s.columnCount;
    zColumn_ = s.zColumn;
    headerLines_ = s.headerLines;
    active_ = true;
}

void SurveyCache::addToNewChunk(double z) {
    if (!active_) return;
    void* p = mapChunk();
    if (!p) {
        clear();  // the survey goes on; the load will read the file
        return;
    }
    chunks_.push_back(static_cast<double*>(p));
    fill_ = chunks_.back();
    chunkEnd_ = fill_ + kChunkValues;
    *fill_++ = z;
}

void SurveyCache::finish(const DataStream& in, bool ok) {
    FileStamp now;
    if (!active_ || !ok || !in.stamp(now) || !(now == stamp_)) {
        clear();
        return;
    }
    active_ = false;
    valid_ = true;
    // The last chunk may be partly filled; every other one is full.
    size_ = chunks_.empty() ? 0 : (chunks_.size() - 1) * kChunkValues + static_cast<std::size_t>(fill_ - chunks_.back());
    fill_ = chunkEnd_ = nullptr;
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
