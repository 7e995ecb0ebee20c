// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/levels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "state/app_state.h"
#include "state/convert.h"
#include "mapping/row_split.h"
#include "mapping/span.h"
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

bool logScale(const AppState& s) { return s.scaleMode == 1; }

// The axis the levels are spread on: the value, or its log10 in log mode
// (minus infinity for a value at or below zero).
double axisOf(bool log, double v) {
    if (!log) return v;
    return v > 0 ? std::log10(v) : -std::numeric_limits<double>::infinity();
}

bool centreInForce(const AppState& s) {
    return s.useCentre != 0 && !(logScale(s) && !(s.colorCentre > 0));
}

}  // namespace

int rangeSide(const AppState& s, double v) {
    const double lo = std::min(s.colorZmin, s.colorZmax), hi = std::max(s.colorZmin, s.colorZmax);
    if (s.displayMode == 0 || !std::isfinite(lo) || !std::isfinite(hi)) return 0;
    return v < lo ? -1 : v > hi ? 1 : 0;
}

ClippedEnds clippedEnds(const AppState& s) {
    ClippedEnds e;
    double lo = s.zMin, hi = s.zMax;
    if (s.mapBounds && s.mapBounds->count > 0) lo = s.mapBounds->lo, hi = s.mapBounds->hi;
    e.below = rangeSide(s, lo) < 0;
    e.above = rangeSide(s, hi) > 0;
    return e;
}

double centreInUse(const AppState& s) {
    const double c = s.colorCentre, lo = s.colorZmin, hi = s.colorZmax;
    if (!(lo <= hi)) return c;
    return c < lo ? lo : c > hi ? hi : c;
}

namespace {

// The balanced position p in [0, 1] of v on the log or centred scale.
double shapedPosition(const AppState& s, double v) {
    const bool log = logScale(s);
    v = s.colorZmin > v ? s.colorZmin : v;
    v = v > s.colorZmax ? s.colorZmax : v;
    if (v != v) return v;  // NaN: the level the linear formula gives it
    if (log && !(v > 0)) return 0.0;
    const double a = axisOf(log, s.colorZmin);
    const double b = axisOf(log, s.colorZmax);
    const double x = axisOf(log, v);
    if (!centreInForce(s)) return std::pow(fractionOf(x, a, b), s.colorBalance);
    const double c = axisOf(log, centreInUse(s));
    if (x < c) return 0.5 * std::pow(fractionOf(x, a, c), s.colorBalance);
    if (x == c) return 0.5;
    return 0.5 + 0.5 * std::pow(fractionOf(x, c, b), s.colorBalance);
}

int shapedLevel(const AppState& s, double v) {
    return finishLevel(s, truncToInt(shapedPosition(s, v) * static_cast<double>(s.colorLevels)));
}

int equalLevel(const AppState& s, double v) {
    // A NaN takes what the linear formula gives it (trunc of NaN).
    if (v != v) return finishLevel(s, INT_MIN);
    const std::vector<double>& e = s.equalEdges;
    int raw = 0;
    if (e.size() > 2) raw = static_cast<int>(std::upper_bound(e.begin() + 1, e.end() - 1, v) - (e.begin() + 1));
    return finishLevel(s, raw);
}

// Order-preserving 64-bit keys of the doubles (-0 sorts just below +0).
std::uint64_t keyOf(double v) {
    std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    return (u >> 63) ? ~u : u | (std::uint64_t{1} << 63);
}
double valueOfKey(std::uint64_t k) {
    std::uint64_t u = (k >> 63) ? k & ~(std::uint64_t{1} << 63) : ~k;
    return std::bit_cast<double>(u);
}

// The least finite double at which pred holds, given that it fails at the
// lowest finite double and holds at the greatest.
template <class Pred>
double firstTrueValue(Pred pred) {
    std::uint64_t lo = keyOf(std::numeric_limits<double>::lowest());
    std::uint64_t hi = keyOf(std::numeric_limits<double>::max());
    while (hi - lo > 1) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (pred(valueOfKey(mid))) hi = mid;
        else lo = mid;
    }
    return valueOfKey(hi);
}

// Level counts up to this get steps in value space; each costs two searches
// of 64 formula evaluations when prepared.
constexpr int kMaxStepLevels = 4096;

}  // namespace

bool classicLevels(const AppState& s) {
    return s.displayMode == 0 || ((s.scaleMode != 1 && s.scaleMode != 2) && s.useCentre == 0);
}

int levelOf(const AppState& s, double v) {
    if (s.displayMode == 0) return paletteLevel(s, v);
    if (classicLevels(s)) {
        if (spanOverflows(s.colorZmin, s.colorZmax))
            return levelFromT(s, normalise(v / 2, s.colorZmin / 2, s.colorZmax / 2, s.colorZmax / 2 - s.colorZmin / 2));
        return levelFromT(s, normalise(v, s.colorZmin, s.colorZmax, s.colorZmax - s.colorZmin));
    }
    if (s.scaleMode == 2) return equalLevel(s, v);
    return shapedLevel(s, v);
}

double valueAtPosition(const AppState& s, double t) {
    const double lo = s.colorZmin, hi = s.colorZmax;
    if (s.scaleMode == 2 && !s.equalEdges.empty()) {
        const double last = static_cast<double>(s.equalEdges.size() - 1);
        double k = std::clamp(std::floor(t * last + 0.5), 0.0, last);
        return s.equalEdges[static_cast<std::size_t>(k)];
    }
    const bool log = logScale(s) && lo > 0 && hi > 0;
    const double a = axisOf(log, lo), b = axisOf(log, hi);
    double x = 0;
    if (s.displayMode != 0 && s.scaleMode != 2 && centreInForce(s)) {
        const double c = axisOf(log, centreInUse(s));
        x = t < 0.5 ? valueAt(a, c, t / 0.5) : valueAt(c, b, (t - 0.5) / 0.5);
    } else {
        x = valueAt(a, b, t);
    }
    return log ? std::pow(10.0, x) : x;
}

FiniteBounds finiteBoundsOf(const Grid<double>& map) {
    FiniteBounds all;
    if (!map.present()) return all;
    const int rows = map.rows(), cols = map.cols();
    // One slot per row: each band fills the slot of its first row.
    std::vector<FiniteBounds> bandBounds(static_cast<std::size_t>(rows));
    forRowBands(rows, cols, [&](int first, int end) {
        FiniteBounds b;
        for (int i = first; i < end; ++i) addFiniteBounds(map[i], cols, b);
        bandBounds[first] = b;
    });
    for (const FiniteBounds& b : bandBounds) all.merge(b);
    return all;
}

std::vector<double> findEqualEdges(const Grid<double>& map, int levels) {
    if (levels < 1 || !map.present()) return {};
    return findEqualEdges(map, levels, finiteBoundsOf(map));
}

std::vector<double> findEqualEdges(const Grid<double>& map, int levels, const FiniteBounds& all) {
    std::vector<double> edges;
    if (levels < 1 || !map.present()) return edges;
    const int rows = map.rows(), cols = map.cols();
    if (all.count == 0) return edges;
    edges.assign(static_cast<std::size_t>(levels) + 1, all.lo);
    edges.back() = all.hi;
    if (!(all.hi > all.lo)) return edges;

    // The histogram: bins of equal width between the bounds (a width taken
    // from half the values so that a range near the double limit stays
    // finite).
    constexpr int kBins = 1 << 16;
    const double half = all.hi / 2 - all.lo / 2;
    const double scale = kBins / 2 / half;
    std::vector<std::vector<std::uint32_t>> counts(static_cast<std::size_t>(rows));
    forRowBands(rows, cols, [&](int first, int end) {
        std::vector<std::uint32_t> c(kBins, 0);
        for (int i = first; i < end; ++i) {
            const double* row = map[i];
            for (int j = 0; j < cols; ++j) {
                double v = row[j];
                if (!std::isfinite(v)) continue;
                double at = (v / 2 - all.lo / 2) * scale;
                int bin = at >= kBins ? kBins - 1 : static_cast<int>(at);
                ++c[static_cast<std::size_t>(bin)];
            }
        }
        counts[first] = std::move(c);
    });
    std::vector<long long> total(kBins, 0);
    for (const auto& c : counts)
        if (!c.empty())
            for (int b = 0; b < kBins; ++b) total[b] += c[b];
    // Edge k at the bin border whose count below lies nearest k / levels of
    // all values.
    long long below = 0;
    int bin = 0;
    for (int k = 1; k < levels; ++k) {
        const double want = static_cast<double>(all.count) * k / levels;
        while (bin < kBins && static_cast<double>(below + total[bin]) <= want) below += total[bin++];
        long long above = bin < kBins ? below + total[bin] : below;
        int border = want - static_cast<double>(below) <= static_cast<double>(above) - want ? bin : bin + 1;
        edges[static_cast<std::size_t>(k)] =
            std::min(all.hi, all.lo + 2 * (static_cast<double>(border) / scale));
    }
    return edges;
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

    steps_.clear();
    stepBelow_.clear();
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
    if (!classicLevels(s)) {
        if (prepareSteps(s)) route_ = Route::Steps;
        return;
    }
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

bool LevelFinder::prepareSteps(const AppState& s) {
    if (count_ > kMaxStepLevels) return false;
    const int n = count_ - 1;  // the raw levels 1 to count_ - 1 have steps
    if (s.scaleMode == 2) {
        // The edges are the steps themselves: nothing to search, no window.
        const std::vector<double>& e = s.equalEdges;
        if (e.size() > 2) steps_.assign(e.begin() + 1, e.end() - 1);
        windows_ = false;
        indexSteps();
        return true;
    }
    if (!(std::isfinite(zmin_) && std::isfinite(zmax_) && zmin_ < zmax_)) return false;
    if (!(std::isfinite(s.colorBalance) && s.colorBalance > 0)) return false;
    if (logScale(s) && !(zmin_ > 0)) return false;
    if (centreInForce(s) && !std::isfinite(s.colorCentre)) return false;
    const double top = shapedPosition(s, zmax_) * levels_;
    auto raw = [&](double v) { return shapedPosition(s, v) * levels_; };
    const double inf = std::numeric_limits<double>::infinity();
    steps_.resize(static_cast<std::size_t>(n));
    stepBelow_.resize(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        double up = k * (1 + kMargin);
        double down = k * (1 - kMargin);
        steps_[k - 1] = top >= up ? firstTrueValue([&](double v) { return raw(v) >= up; }) : inf;
        stepBelow_[k - 1] = top > down ? std::nextafter(firstTrueValue([&](double v) { return raw(v) > down; }), -inf)
                                       : inf;
    }
    for (int k = 0; k < n; ++k) {
        const bool open = std::isinf(steps_[k]) && std::isinf(stepBelow_[k]);
        if (!open && !(stepBelow_[k] < steps_[k])) return false;
        if (k > 0 && !(steps_[k - 1] <= stepBelow_[k])) return false;
    }
    windows_ = true;
    indexSteps();
    return true;
}

void LevelFinder::indexSteps() {
    stepBucketLevel_.clear();
    // The finite part of the steps and windows: values below it are below
    // every step and window.
    std::size_t finite = 0;
    while (finite < steps_.size() && std::isfinite(steps_[finite]) &&
           (!windows_ || std::isfinite(stepBelow_[finite])))
        ++finite;
    if (finite == 0 || finite < steps_.size()) return;
    const double lowest = windows_ ? stepBelow_[0] : steps_[0];
    stepKeyLo_ = keyOf(lowest + 0.0);
    const std::uint64_t span = keyOf(steps_.back() + 0.0) - stepKeyLo_ + 1;
    stepLevelLow_ = finish(0);
    // About 256 buckets a step, at most 2^18: equalized steps crowd where
    // the values do, so the buckets must be fine there too.
    std::uint64_t want = std::min<std::uint64_t>(std::uint64_t{1} << 18, 256 * static_cast<std::uint64_t>(steps_.size()));
    stepShift_ = 0;
    while ((span >> stepShift_) > want) ++stepShift_;
    const std::uint64_t buckets = (span >> stepShift_) + 1;
    stepBucketLevel_.assign(static_cast<std::size_t>(buckets), -1);
    std::size_t reached = 0;
    for (std::uint64_t b = 0; b < buckets; ++b) {
        const std::uint64_t first = stepKeyLo_ + (b << stepShift_);
        const std::uint64_t last = first + ((std::uint64_t{1} << stepShift_) - 1);
        while (reached < steps_.size() && keyOf(steps_[reached] + 0.0) <= first) ++reached;
        // Clean when the next step and its window start after the bucket.
        bool clean = reached == steps_.size() ||
                     (keyOf(steps_[reached] + 0.0) > last &&
                      (!windows_ || keyOf(stepBelow_[reached] + 0.0) >= last));
        if (clean) stepBucketLevel_[static_cast<std::size_t>(b)] = finish(static_cast<int>(reached));
    }
}

int LevelFinder::bucketedStepLevel(double v) const {
    if (!stepBucketLevel_.empty() && std::fabs(v) <= std::numeric_limits<double>::max()) {
        const std::uint64_t k = keyOf(v + 0.0);
        if (k < stepKeyLo_) return stepLevelLow_;
        const std::uint64_t b = (k - stepKeyLo_) >> stepShift_;
        if (b < stepBucketLevel_.size()) {
            int level = stepBucketLevel_[static_cast<std::size_t>(b)];
            if (level >= 0) return level;
        }
    }
    return stepLevel(v);
}

int LevelFinder::stepLevel(double v) const {
    // NaN and the infinities take the formula, which knows their levels.
    if (!(std::fabs(v) <= std::numeric_limits<double>::max())) return gridtint::levelOf(*s_, v);
    // The count of steps at or below v, by a search without branches.
    const double* a = steps_.data();
    const double* base = a;
    std::size_t len = steps_.size();
    int m = 0;
    if (len > 0) {
        while (len > 1) {
            std::size_t half = len / 2;
            base = base[half] <= v ? base + half : base;
            len -= half;
        }
        m = static_cast<int>(base - a) + (*base <= v ? 1 : 0);
    }
    if (windows_ && m < static_cast<int>(steps_.size()) && v > stepBelow_[static_cast<std::size_t>(m)])
        return gridtint::levelOf(*s_, v);
    return finish(m);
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
        case Route::Steps:
            return bucketedStepLevel(v);
    }
    return gridtint::levelOf(*s_, v);
}

void LevelFinder::levelsOf(const double* values, int n, int* levels) const {
    if (route_ == Route::Steps) {
        for (int k = 0; k < n; ++k) levels[k] = bucketedStepLevel(values[k]);
        return;
    }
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
