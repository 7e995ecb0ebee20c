// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/bulk_converter.h"

#include <algorithm>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "data/fast_number.h"
#include "data/worker_pool.h"
#include "platform/cpu_count.h"

namespace gridtint {

BulkConverter::BulkConverter(BulkOptions options, std::size_t blockSize) : options_(options), blockSize_(blockSize) {
    if (options_.threads <= 0) options_.threads = usableCores(BulkOptions::kMaxThreads);
    options_.threads = std::clamp(options_.threads, 1, BulkOptions::kMaxThreads);
    options_.runBytes = std::clamp<std::size_t>(options_.runBytes, 2, std::size_t(1) << 24);
    nextJob_ = [this](int k) { convertRun(nextRuns_[k], k); };
}

BulkConverter::~BulkConverter() { settle(); }

bool BulkConverter::ensureBanks() {
    if (vals_ && ends_) return true;
    // Asked once: without the memory the numbers are read one at a time,
    // and asking again before every number would cost far more than that.
    if (banksRefused_) return false;
    banksRefused_ = true;
    bankSize_ = std::min(blockSize_ + 1, options_.runBytes) / 2 + 2 * kMaxParts + 2;
    // The parts of a run get room for the densest numbers, two bytes each,
    // and a file's take a good deal more: only the pages their values reach
    // are written.
    vals_ = reserveSparseArray<double>(2 * bankSize_);
    ends_ = reserveSparseArray<std::uint32_t>(2 * bankSize_);
    if (!vals_ || !ends_) {
        vals_.reset();
        ends_.reset();
        return false;
    }
    banksRefused_ = false;
    return true;
}

void BulkConverter::stopAfter(int index) {
    int now = stopAfter_.load(std::memory_order_relaxed);
    while (index < now && !stopAfter_.compare_exchange_weak(now, index, std::memory_order_relaxed)) {
    }
}

namespace {

// What ends a token: white space between plain numbers, ...
struct WhiteSpaceEnds {
    std::uint64_t bits(const char* p) const { return numberSpaceBits(p); }
    bool operator()(char c) const { return isNumberSpace(c); }
};

// ... or, in separated lines as the file has them, the separator and the
// line feed.
struct FieldEnds {
    char separator;
    std::uint64_t bits(const char* p) const {
#ifdef __SSE2__
        const __m128i sep = _mm_set1_epi8(separator), lf = _mm_set1_epi8('\n');
        std::uint64_t out = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(x, sep), _mm_cmpeq_epi8(x, lf));
            out |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(end))) << (16 * k);
        }
        return out;
#else
        std::uint64_t out = 0;
        for (int i = 0; i < 64; ++i) out |= static_cast<std::uint64_t>((*this)(p[i])) << i;
        return out;
#endif
    }
    bool operator()(char c) const { return c == separator || c == '\n'; }
};

// The starts of the tokens of block[from, to): each byte that does not end
// a token and stands at from or after one that does, in order. Finding
// them 64 bytes at a time keeps the conversions of neighbouring numbers
// independent of one another, so that the processor overlaps them.
template <class Ends>
class TokenStarts {
public:
    TokenStarts(const char* block, std::size_t from, std::size_t to, Ends ends)
        : block_(block), base_(from), to_(to), ends_(ends) {
        load();
    }
    // The length of the token starting at `at` (the one next returned),
    // or 0 when its end lies beyond the 64 bytes at hand.
    std::size_t lengthAt(std::size_t at) const {
        const std::uint64_t after = space_ >> (at - base_);
        return after ? static_cast<std::size_t>(__builtin_ctzll(after)) : 0;
    }
    bool next(std::size_t& at) {
        while (bits_ == 0) {
            if (to_ - base_ <= 64) return false;
            base_ += 64;
            load();
        }
        at = base_ + static_cast<std::size_t>(__builtin_ctzll(bits_));
        bits_ &= bits_ - 1;
        return true;
    }

private:
    void load() {
        const std::size_t length = std::min<std::size_t>(64, to_ - base_);
        std::uint64_t space = 0;
        if (length == 64) {
            space = ends_.bits(block_ + base_);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                space |= static_cast<std::uint64_t>(ends_(block_[base_ + i])) << i;
        }
        space_ = space;
        std::uint64_t starts = ~space & ((space << 1) | spaceBefore_);
        if (length < 64) starts &= (std::uint64_t(1) << length) - 1;
        spaceBefore_ = space >> 63;
        bits_ = starts;
    }

    const char* block_;
    std::size_t base_, to_;
    Ends ends_;
    std::uint64_t bits_ = 0;
    std::uint64_t space_ = 0;
    std::uint64_t spaceBefore_ = 1;  // the first byte starts a token unless it ends one
};

// A field the short form does not fit, through convertPlainNumber: its
// bytes up to the separator or line feed, the decimal mark made a point,
// ended by a blank. Null when it is longer than any plain number needs to
// be here, or is no plain number to its end.
template <char Mark>
const char* convertLongField(const char* p, const char* e, char separator, double& v) {
    constexpr std::size_t kLongest = 64;
    char text[kLongest + 1 + 8];
    std::size_t n = 0;
    while (n < kLongest && p + n < e && p[n] != separator && p[n] != '\n') {
        text[n] = p[n] == Mark ? '.' : p[n];
        ++n;
    }
    if (n == 0 || n == kLongest || p + n >= e) return nullptr;
    text[n] = ' ';
    std::memset(text + n + 1, 0, 8);
    if (convertPlainNumber(text, text + n + 1, v) != text + n) return nullptr;
    return p + n;
}

// Whether the length (1..16) bytes at a and b are the same; reads 16 bytes
// at each.
bool sameToken(const char* a, const char* b, std::size_t length) {
    std::uint64_t low = number_bits::load8(a) ^ number_bits::load8(b);
    std::uint64_t high = number_bits::load8(a + 8) ^ number_bits::load8(b + 8);
    if (length < 8) {
        low &= (std::uint64_t(1) << (8 * length)) - 1;
        high = 0;
    } else if (length < 16) {
        high &= (std::uint64_t(1) << (8 * (length - 8))) - 1;
    }
    return (low | high) == 0;
}

// The same field of the record before, which ended at endBefore: its
// value, and the end of the token at `at`, if that token's bytes are its
// own and it started after a token's end too. Null otherwise.
template <class Ends>
[[gnu::always_inline]] inline const char* repeatedField(const char* block, const TokenStarts<Ends>& starts,
                                                        std::size_t at, std::size_t endBefore, std::size_t compareBefore,
                                                        Ends ends, double& value, double valueBefore) {
    const char* p = block + at;
    const std::size_t length = starts.lengthAt(at);
    const std::size_t before = endBefore > length ? endBefore - length : 0;
    if (length != 0 && length <= 16 && before > 0 && at < compareBefore &&
        number_bits::load8(p) == number_bits::load8(block + before) && ends(block[before - 1]) &&
        sameToken(p, block + before, length)) {
        value = valueBefore;
        return p + length;
    }
    return nullptr;
}

}  // namespace

void BulkConverter::setFieldDelimiters(char separator, char mark) {
    settle();
    separator_ = separator;
    mark_ = mark;
}

void BulkConverter::setRecordWidth(int width) {
    if (width < 0 || width > kMaxRecordWidth) width = 0;
    if (width == recordWidth_) return;
    settle();
    recordWidth_ = width;
}

// Converts the part `index` of a run; a part that stops early stops the
// parts after it, whose values could not be used. A number ends at white
// space, so the next token starts at the first byte after it that is not
// white space: where the one-at-a-time reading would look next.
//
// A number's value depends on its bytes alone, up to the white space that
// ends it; so a number spelled as the one a record before it (a number of
// the same field) gets that one's value unconverted.
void BulkConverter::convertRun(Run& run, int index) {
    if (fields_) {
        if (mark_ == ',')
            convertFieldRun<','>(run, index);
        else
            convertFieldRun<'.'>(run, index);
        return;
    }
    const char* e = block_ + end_;
    double* vals = vals_.get() + run.first;
    std::uint32_t* ends = ends_.get() + run.first;
    std::size_t n = 0;
    bool whole = true;
    const std::size_t width = static_cast<std::size_t>(recordWidth_);
    // Tokens starting before this may be compared 16 bytes at a time.
    const std::size_t compareBefore = end_ > 8 ? end_ - 8 : 0;
    if (run.from < run.to) {
        TokenStarts<WhiteSpaceEnds> starts(block_, run.from, run.to, WhiteSpaceEnds());
        std::size_t at;
        while (starts.next(at)) {
            if ((n & 63) == 0 && stopAfter_.load(std::memory_order_relaxed) < index) {
                whole = false;
                break;
            }
            const char* p = block_ + at;
            const char* q = nullptr;
            if (width && n >= width)
                q = repeatedField(block_, starts, at, ends[n - width], compareBefore, WhiteSpaceEnds(), vals[n],
                                  vals[n - width]);
            if (!q) {
                q = convertShortDecimal(p, e, vals[n]);
                if (!q && !(q = convertPlainNumber(p, e, vals[n]))) {
                    whole = false;
                    break;
                }
            }
            ends[n++] = static_cast<std::uint32_t>(q - block_);
        }
    }
    run.n = n;
    run.whole = whole;
    if (!whole) stopAfter(index);
}

// The same for separated lines as the file has them: a record is a line of
// three fields, x, y and z, each a plain number ended by the separator (x,
// y) or the line feed (z), with nothing between. A part starts at a record
// (the block's start or the line feed before one), so the k-th number is
// field k mod 3. A part that meets anything else stops at the record
// before, for the splitter to read from there: a missing field, a blank
// line or a marker is its business, and a field of another shape may be
// read otherwise when the whole line is seen.
template <char Mark>
void BulkConverter::convertFieldRun(Run& run, int index) {
    const char* e = block_ + end_;
    double* vals = vals_.get() + run.first;
    std::uint32_t* ends = ends_.get() + run.first;
    const FieldEnds fieldEnds{separator_};
    std::size_t n = 0;
    int field = 0;
    bool whole = true;
    const std::size_t width = static_cast<std::size_t>(recordWidth_);
    const std::size_t compareBefore = end_ > 8 ? end_ - 8 : 0;
    if (run.from < run.to) {
        const bool atRecord = run.from == 0 || block_[run.from] == '\n';
        std::size_t expect = run.from + (block_[run.from] == '\n' ? 1 : 0);
        TokenStarts<FieldEnds> starts(block_, run.from, run.to, fieldEnds);
        std::size_t at;
        whole = atRecord;
        while (whole && starts.next(at)) {
            if ((n & 63) == 0 && stopAfter_.load(std::memory_order_relaxed) < index) {
                whole = false;
                break;
            }
            if (at != expect) {
                whole = false;
                break;
            }
            const char* p = block_ + at;
            const char* q = nullptr;
            if (width && n >= width)
                q = repeatedField(block_, starts, at, ends[n - width], compareBefore, fieldEnds, vals[n],
                                  vals[n - width]);
            if (!q) {
                q = convertShortDecimalEndedBy<Mark>(p, e, vals[n], fieldEnds);
                if (!q && !(q = convertLongField<Mark>(p, e, separator_, vals[n]))) {
                    whole = false;
                    break;
                }
            }
            if (*q != (field == 2 ? '\n' : separator_)) {
                whole = false;
                break;
            }
            ends[n++] = static_cast<std::uint32_t>(q - block_);
            expect = static_cast<std::size_t>(q - block_) + 1;
            field = field == 2 ? 0 : field + 1;
        }
        if (field != 0) whole = false;
    }
    // Only whole records go out.
    n -= static_cast<std::size_t>(field);
    run.n = n;
    run.whole = whole;
    if (!whole) stopAfter(index);
}

// The last white space of the block within a run's reach from `from`, or
// `from` when there is none: a number needs one after it to be known as
// ended.
std::size_t BulkConverter::runEnd(std::size_t from) const {
    std::size_t to = std::min(end_, from + options_.runBytes);
    if (to <= from) return from;
    do {
        --to;
    } while (to > from && !endsRun(block_[to]));
    return to;
}

// Splits from..to at white space into `parts` parts whose lengths follow
// the weights (firstWeight for the first part, otherWeight for each other),
// their values going to the slots from `first` on. Returns the first slot
// past them.
std::size_t BulkConverter::planRuns(Run* runs, int parts, std::size_t from, std::size_t to, std::size_t firstWeight,
                                    std::size_t otherWeight, std::size_t first) const {
    const std::size_t total = firstWeight + otherWeight * static_cast<std::size_t>(parts - 1);
    const std::size_t start = from;
    // Each part ends at white space; a part of k bytes holds at most k / 2 + 1
    // numbers, each needing a character and a blank after it.
    for (int k = 0; k < parts; ++k) {
        std::size_t stop = to;
        if (k + 1 < parts) {
            std::size_t weight = firstWeight + otherWeight * static_cast<std::size_t>(k);
            stop = std::max(from, start + (to - start) * weight / total);
            while (stop < to && !endsRun(block_[stop])) ++stop;
        }
        runs[k] = Run();
        runs[k].from = from;
        runs[k].to = stop;
        runs[k].first = first;
        first += (stop - from) / 2 + 2;
        from = stop;
    }
    return first;
}

// Sets the helpers converting their parts of the run after the one that
// ends at `from`, while the reading thread hands out the current one. The
// reading thread converts the first, smaller part when it gets there.
void BulkConverter::startNext(std::size_t from, int bank) {
    const std::size_t to = runEnd(from);
    if (pool_->size() < 2) return;
    if (to <= from) {
        // Nothing more to convert in this block: the next one, once it is
        // read and as soon as the reading asks for a part.
        nextBlockWanted_ = static_cast<bool>(nextBlock_);
        wantedBank_ = bank;
        return;
    }
    nextParts_ = sharedParts();
    // The reading thread also walks the records, which costs it about a
    // third of what converting its numbers does: its part is 3/5 of a
    // helper's.
    planRuns(nextRuns_, nextParts_, from, to, 3, 5, static_cast<std::size_t>(bank) * bankSize_);
    nextBank_ = bank;
    stopAfter_.store(kMaxParts, std::memory_order_relaxed);
    ++handovers_;
    pool_->start(nextJob_, nextParts_);
}

int BulkConverter::sharedParts() const { return std::min(kPartsPerThread * pool_->size(), kMaxParts - 1); }

// Starts the helpers on the run of the next block that follows the token
// crossing into it, when that block is read: its values come after the
// ones of this block that the reading takes meanwhile.
void BulkConverter::startInNextBlock() {
    std::size_t end = 0;
    bool fields = false;
    const char* next = nextBlock_(end, fields);
    if (!next) return;  // still being read: asked again at the next part
    nextBlockWanted_ = false;
    if (fields && (!separator_ || recordWidth_ != 3)) return;
    // The first token may continue one of this block, which the reading
    // takes one character at a time; the run starts at the white space
    // after it. Separated lines as the file has them start at a record.
    std::size_t from = 0;
    if (!fields)
        while (from < end && !isNumberSpace(next[from])) ++from;
    if (from >= end) return;
    // No part is out: the helpers read block_ only once started.
    block_ = next;
    end_ = end;
    fields_ = fields;
    startNext(from, wantedBank_);
}

void BulkConverter::beforeNewBlock(const char* current) {
    // A run out in the next block stays: that block becomes the current
    // one, in the same memory.
    if (nextParts_ && block_ != current) return;
    settle();
}

void BulkConverter::settle() {
    nextBlockWanted_ = false;
    if (!nextParts_) return;
    stopAfter_.store(-1, std::memory_order_relaxed);
    pool_->wait();
    nextParts_ = 0;
}

// A run from pos: a lead on this thread alone, then, when the lead held
// nothing but plain numbers and enough is left, the rest on every thread.
// Returns the number of parts.
int BulkConverter::convertFresh(Run* runs, std::size_t pos) {
    const std::size_t to = runEnd(pos);
    if (to <= pos) return 0;
    stopAfter_.store(kMaxParts, std::memory_order_relaxed);  // no run is out
    std::size_t leadEnd = std::min(to, pos + options_.parallelFrom);
    while (leadEnd < to && !endsRun(block_[leadEnd])) ++leadEnd;
    const std::size_t free = planRuns(runs, 1, pos, leadEnd, 1, 1, 0);
    convertRun(runs[0], 0);
    if (!runs[0].whole || leadEnd >= to) return 1;
    const bool worthHelpers = options_.threads > 1 && to - leadEnd >= std::max<std::size_t>(options_.parallelFrom, 1);
    if (worthHelpers && !pool_) pool_ = std::make_unique<WorkerPool>(options_.threads - 1);
    if (!worthHelpers || pool_->size() < 2) {
        // Too short to share, or no helper could be started.
        planRuns(runs + 1, 1, leadEnd, to, 1, 1, free);
        convertRun(runs[1], 1);
        return 2;
    }
    const int parts = sharedParts();
    planRuns(runs + 1, parts, leadEnd, to, 1, 1, free);
    const std::function<void(int)> job = [&](int k) { convertRun(runs[1 + k], 1 + k); };
    ++handovers_;
    pool_->run(job, parts);
    if (std::all_of(runs + 1, runs + 1 + parts, [](const Run& r) { return r.whole; })) startNext(to, 1);
    return 1 + parts;
}

std::size_t BulkConverter::convertAhead(const char* block, std::size_t pos, std::size_t end, bool fields) {
    drop();
    nextBlockWanted_ = false;
    if (fields && (!separator_ || recordWidth_ != 3)) {
        settle();
        return 0;
    }
    if (nextParts_ && block != block_) {
        // The run out stands in the next block. What is left of this one
        // holds no token ended within it (only the one crossing into the
        // next, if any; of separated lines, only the last line feed): the
        // reading takes it alone and comes to the run.
        std::size_t at = pos;
        if (fields) {
            at = pos + 1;
        } else {
            while (at < end && isNumberSpace(block[at])) ++at;
            while (at < end && !isNumberSpace(block[at])) ++at;
        }
        if (at >= end) return 0;
        settle();  // the reading stands somewhere before the end of this block
    }
    if (pos >= end || !ensureBanks()) {
        settle();
        return 0;
    }
    // While a run is out its helpers read these; the block is the same
    // then, as the reader settles before it reads another.
    if (!nextParts_) {
        block_ = block;
        end_ = end;
        fields_ = fields;
    }
    Run runs[kMaxParts];
    int parts = 0;
    if (nextParts_) {
        std::size_t gap = pos;
        if (!fields_)
            while (gap < nextRuns_[0].from && isNumberSpace(block_[gap])) ++gap;
        if (gap == nextRuns_[0].from && fields_ == fields) {
            pool_->wait();
            stopAfter_.store(kMaxParts, std::memory_order_relaxed);
            parts = nextParts_;
            nextParts_ = 0;
            std::copy(nextRuns_, nextRuns_ + parts, runs);
            const bool helpersWhole = std::all_of(runs + 1, runs + parts, [](const Run& r) { return r.whole; });
            if (helpersWhole) startNext(runs[parts - 1].to, 1 - nextBank_);
            convertRun(runs[0], 0);
            // The reading stops in this part: the run after it is not wanted.
            if (!runs[0].whole) settle();
        } else {
            settle();  // the reading went elsewhere: convert from where it stands
        }
    }
    if (!parts) parts = convertFresh(runs, pos);
    // The values stand in reading order only up to the first part that
    // stopped early; the one-at-a-time reading takes over there.
    std::size_t n = 0;
    parts_ = 0;
    for (int k = 0; k < parts; ++k) {
        partFirst_[k] = runs[k].first;
        partCount_[k] = runs[k].n;
        n += runs[k].n;
        ++parts_;
        if (!runs[k].whole) break;
    }
    part_ = -1;
    return n;
}

bool BulkConverter::nextPart() {
    if (nextBlockWanted_) startInNextBlock();
    while (part_ + 1 < parts_) {
        ++part_;
        next_ = partFirst_[part_];
        count_ = next_ + partCount_[part_];
        if (next_ < count_) return true;
    }
    drop();
    return false;
}

}  // namespace gridtint
