// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/round_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gridtint {

namespace {

// The round steps within one power of ten.
constexpr double kMantissas[] = {1, 2, 5};

// A quotient within this of a whole number counts as one: ends such as
// 0.3 / 0.1 come out a hair off.
constexpr double kSlack = 1e-9;

}  // namespace

double roundStep(double span, int maxIntervals) {
    if (!std::isfinite(span) || !(span > 0)) return 0;
    const double parts = std::max(1, maxIntervals);
    const double rough = span / parts;
    if (!(rough > 0) || !std::isfinite(rough)) return 0;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (int tries = 0; tries < 4; ++tries, power *= 10) {
        for (double m : kMantissas) {
            const double step = m * power;
            if (std::isfinite(step) && span / step <= parts * (1 + kSlack)) return step;
        }
    }
    return 0;
}

std::vector<double> roundValues(double lo, double hi, double step) {
    std::vector<double> v;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(step > 0) || lo > hi) return v;
    const double first = std::ceil(lo / step - kSlack);
    const double last = std::floor(hi / step + kSlack);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first + 1 > kMaxRoundValues) return v;
    for (double k = first; k <= last; ++k) {
        // k * step, not a running sum, so that 0 is 0 and 0.3 is 0.3.
        double value = k * step;
        if (value == 0) value = 0;  // no "-0"
        v.push_back(value);
    }
    return v;
}

std::vector<double> roundLevels(double lo, double hi, int wanted) {
    if (wanted < 1 || !std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return {};
    const double base = roundStep(hi - lo, wanted + 1);
    if (!(base > 0)) return {};
    // The round steps as a ladder: index 3e + m stands for kMantissas[m] * 10^e.
    const double exponent = std::floor(std::log10(base) + kSlack);
    const double mantissa = base / std::pow(10.0, exponent);
    const int m = mantissa > 3.5 ? 2 : mantissa > 1.5 ? 1 : 0;
    auto stepAt = [&](int offset) {
        const int i = m + offset + 3;  // offset -3 .. 3 keeps i >= 0
        return kMantissas[i % 3] * std::pow(10.0, exponent + (i / 3) - 1);
    };
    // The finer steps near base, and base itself: the count nearest to
    // wanted wins, the coarser step on a tie.
    std::vector<double> best;
    long long bestMiss = -1;
    for (int offset = -2; offset <= 0; ++offset) {
        std::vector<double> v = roundValues(lo, hi, stepAt(offset));
        std::erase_if(v, [&](double x) { return !(x > lo && x < hi); });
        if (v.empty() && offset < 0) continue;
        const long long miss = std::llabs(static_cast<long long>(v.size()) - wanted);
        if (bestMiss < 0 || miss <= bestMiss) {
            bestMiss = miss;
            best = std::move(v);
        }
    }
    return best;
}

std::string roundLabel(double value, double step) {
    char buf[64];
    const double big = std::max(std::fabs(value), step);
    if (!std::isfinite(value) || !std::isfinite(step) || !(step > 0)) {
        std::snprintf(buf, sizeof buf, "%g", value);
        return buf;
    }
    if (big >= 1e7 || step < 1e-5) {
        // Exponent form with the significant digits the step leaves.
        const int digits = std::clamp(static_cast<int>(std::floor(std::log10(big) + kSlack)) -
                                          static_cast<int>(std::floor(std::log10(step) + kSlack)) + 1,
                                      1, 17);
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        return buf;
    }
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + kSlack)));
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

int roundIntervalsFor(long long length, int spacing) {
    if (spacing <= 0) return 1;
    return static_cast<int>(std::clamp(std::llabs(length) / spacing, 1LL, static_cast<long long>(kMaxRoundValues - 1)));
}

}  // namespace gridtint
