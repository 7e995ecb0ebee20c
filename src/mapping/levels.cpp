#include "mapping/levels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "state/convert.h"
#include "mapping/vector_clones.h"

namespace gridtint {

namespace {

// Level counts up to this get per-level thresholds; beyond it the thresholds
// would cost more to find than the pixels they save.
constexpr int kMaxTableLevels = 16384;

// Relative margin kept between a threshold and the exact level boundary. It
// dwarfs the rounding error of pow (a few units in the last place), so the
// level on either side of a margin window is certain; values inside a window
// take the formula itself.
constexpr double kMargin = 1e-9;

int paletteEntries(const AppState& s) { return std::clamp(s.paletteCount, 0, kPaletteCapacity); }

int paletteLevel(const AppState& s, double v) {
    int n = paletteEntries(s);
    const double* p = s.paletteValues;
    if (n == 0) return -1;
    if (!(v > p[0])) return -1;
    for (int k = 0; k <= n - 2; ++k)
        if (v <= p[k + 1]) return k;
    return n - 1;
}

// Inversion and the two clamps that follow the truncation.
int finishLevel(const AppState& s, int c) {
    int levels = s.colorLevels;
    if (s.invertLevels) c = wrapSub(wrapSub(levels, c), 1);
    if (c < 0) c = 0;
    if (c >= levels) c = wrapSub(levels, 1);
    return c;
}

// The level of a normalised value t, pow included.
int levelFromT(const AppState& s, double t) {
    double p = std::pow(t, s.colorBalance);
    return finishLevel(s, truncToInt(p * static_cast<double>(s.colorLevels)));
}

// v clamped to [zmin, zmax] (colorZmin tested first; NaN passes both tests
// unchanged), then placed in the range: t = (v - zmin) / range.
inline double normalise(double v, double zmin, double zmax, double range) {
    v = zmin > v ? zmin : v;
    v = v > zmax ? zmax : v;
    return (v - zmin) / range;
}

// Values are normalised in runs of this many, on the stack.
constexpr int kRun = 512;

GRIDTINT_VECTOR_CLONES
void normaliseRun(const double* __restrict v, int count, double zmin, double zmax, double range,
                  double* __restrict t) {
    for (int k = 0; k < count; ++k) t[k] = normalise(v[k], zmin, zmax, range);
}

// Bisection over the bit patterns of the doubles in [0, 1], which order like
// the values. Returns the first t at which pred holds, given that it fails at
// 0 and holds at 1.
template <class Pred>
double firstTrue(Pred pred) {
    std::uint64_t lo = std::bit_cast<std::uint64_t>(0.0);
    std::uint64_t hi = std::bit_cast<std::uint64_t>(1.0);
    while (hi - lo > 1) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (pred(std::bit_cast<double>(mid))) hi = mid;
        else lo = mid;
    }
    return std::bit_cast<double>(hi);
}

}  // namespace

int levelOf(const AppState& s, double v) {
    if (s.displayMode == 0) return paletteLevel(s, v);
    return levelFromT(s, normalise(v, s.colorZmin, s.colorZmax, s.colorZmax - s.colorZmin));
}

void LevelFinder::prepare(const AppState& s) {
    s_ = &s;
    route_ = Route::Literal;
    atLeast_.clear();
    below_.clear();
    bucketStart_.clear();
    bucketLevel_.clear();

    if (s.displayMode == 0) {
        int n = paletteEntries(s);
        minLevel_ = -1;
        maxLevel_ = n - 1;
        const double* p = s.paletteValues;
        bool ordered = true;
        for (int k = 1; k < n && ordered; ++k) ordered = p[k - 1] <= p[k];
        route_ = ordered && n > 0 ? Route::PaletteSorted : Route::Palette;
        return;
    }

    count_ = s.colorLevels;
    if (count_ <= 0) {
        // The last clamp gives every value this one level.
        minLevel_ = maxLevel_ = wrapSub(count_, 1);
        route_ = Route::Constant;
        return;
    }
    minLevel_ = 0;
    maxLevel_ = count_ - 1;
    zmin_ = s.colorZmin;
    zmax_ = s.colorZmax;
    range_ = zmax_ - zmin_;
    levels_ = static_cast<double>(count_);
    invert_ = s.invertLevels;
    double balance = s.colorBalance;
    if (!(std::isfinite(zmin_) && std::isfinite(zmax_) && std::isfinite(range_) && range_ > 0))
        return;
    if (balance == 1.0) {
        // pow(t, 1) is t itself.
        route_ = Route::Linear;
        return;
    }
    if (!(std::isfinite(balance) && balance > 0) || count_ > kMaxTableLevels) return;

    levelAtZero_ = levelFromT(s, 0.0);
    levelAtOne_ = levelFromT(s, 1.0);
    atLeast_.resize(count_);
    below_.resize(count_);
    auto raw = [&](double t) { return std::pow(t, balance) * levels_; };
    for (int k = 1; k <= count_; ++k) {
        double up = k * (1 + kMargin);
        double down = k * (1 - kMargin);
        atLeast_[k - 1] = raw(1.0) >= up ? firstTrue([&](double t) { return raw(t) >= up; })
                                         : std::numeric_limits<double>::infinity();
        // The last t still at or below the lower margin: just before the
        // first one above it.
        double above = firstTrue([&](double t) { return raw(t) > down; });
        below_[k - 1] = std::nextafter(above, 0.0);
    }
    // The search needs the thresholds in order and every window closed
    // before the next one opens; settings that break this take the formula.
    for (int k = 0; k < count_; ++k) {
        if (!(below_[k] < atLeast_[k])) return;
        if (k > 0 && !(atLeast_[k - 1] <= below_[k])) return;
    }
    // About sixteen buckets a level, a power of two between 2^12 and 2^18,
    // so that most buckets hold no threshold at all.
    int buckets = 1 << 12;
    while (buckets < 16 * count_ && buckets < (1 << 18)) buckets *= 2;
    buckets_ = buckets;
    bucketStart_.resize(buckets);
    bucketLevel_.resize(buckets);
    int reached = 0;
    for (int b = 0; b < buckets; ++b) {
        double edge = b / buckets_;
        while (reached < count_ && atLeast_[reached] <= edge) ++reached;
        bucketStart_[b] = reached;
        // Every t of the bucket lies below its upper edge; when that edge is
        // still at or below the next window's start, all of them share a level.
        double upper = (b + 1) / buckets_;
        bool clean = reached == count_ || below_[reached] >= upper;
        bucketLevel_[b] = clean ? finish(reached) : -1;
    }
    route_ = Route::Table;
}

int LevelFinder::finish(int c) const {
    if (invert_) c = count_ - c - 1;  // c lies in [0, count_] here: no wrap
    if (c < 0) c = 0;
    if (c >= count_) c = count_ - 1;
    return c;
}

int LevelFinder::linearLevel(double t) const {
    if (t != t) return levelFromT(*s_, t);  // a NaN value
    return finish(truncToInt(t * levels_));
}

int LevelFinder::tableLevel(double t) const {
    if (t == 0) return levelAtZero_;
    if (t == 1) return levelAtOne_;
    if (!(t > 0 && t < 1)) return levelFromT(*s_, t);
    // The bucket's scale is a power of two, so t * buckets_ is exact and t
    // lies in its bucket, never beside it.
    int bucket = static_cast<int>(t * buckets_);
    if (bucketLevel_[bucket] >= 0) return bucketLevel_[bucket];
    int m = bucketStart_[bucket];
    while (m < count_ && atLeast_[m] <= t) ++m;
    // m thresholds reached; t inside the margin window of the next one
    // takes the formula.
    if (m < count_ && t > below_[m]) return levelFromT(*s_, t);
    return finish(m);
}

int LevelFinder::levelOf(double v) const {
    switch (route_) {
        case Route::Literal:
            return gridtint::levelOf(*s_, v);
        case Route::Constant:
            return minLevel_;
        case Route::Palette:
            return paletteLevel(*s_, v);
        case Route::PaletteSorted: {
            const double* p = s_->paletteValues;
            if (!(v > p[0])) return -1;
            int n = maxLevel_ + 1;
            // The first k with v <= p[k + 1], or n - 1 when there is none.
            return static_cast<int>(std::lower_bound(p + 1, p + n, v) - (p + 1));
        }
        case Route::Linear:
            return linearLevel(normalise(v, zmin_, zmax_, range_));
        case Route::Table:
            return tableLevel(normalise(v, zmin_, zmax_, range_));
    }
    return gridtint::levelOf(*s_, v);
}

void LevelFinder::levelsOf(const double* values, int n, int* levels) const {
    if (route_ != Route::Linear && route_ != Route::Table) {
        for (int k = 0; k < n; ++k) levels[k] = levelOf(values[k]);
        return;
    }
    // The divisions of a run first, in a loop of arithmetic alone, then the
    // lookups; one choice of route per run rather than per value.
    double t[kRun];
    for (int first = 0; first < n; first += kRun) {
        int count = std::min(kRun, n - first);
        normaliseRun(values + first, count, zmin_, zmax_, range_, t);
        int* out = levels + first;
        if (route_ == Route::Linear) {
            for (int k = 0; k < count; ++k) out[k] = linearLevel(t[k]);
            continue;
        }
        for (int k = 0; k < count; ++k) {
            // The common case, a bucket free of thresholds, without a call.
            double tk = t[k];
            int level = tk > 0 && tk < 1 ? bucketLevel_[static_cast<int>(tk * buckets_)] : -1;
            out[k] = level >= 0 ? level : tableLevel(tk);
        }
    }
}

}  // namespace gridtint
