// SPDX-License-Identifier: GPL-3.0-or-later
// Times the layout detection: bench_detect FILE... prints, for each file,
// the slowest and the median of 21 detections in milliseconds and what was
// found; with no file, it times samples of 64 KiB built in memory (the
// worst case: every line split every way), whole and cut.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/layout_detect.h"

namespace {

template <class F>
void timeIt(const char* what, F&& f) {
    std::vector<double> ms;
    std::string found;
    for (int k = 0; k < 21; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        found = gridtint::describeLayout(f());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %.2f ms, slowest %.2f ms: %s\n", what, ms[ms.size() / 2], ms.back(), found.c_str());
}

std::string sample(const char* sep, bool quoted) {
    std::string s = quoted ? "\"\",\"lon\",\"lat\",\"value\"\n" : "x y z\n";
    for (int k = 0; s.size() < gridtint::kDetectSampleBytes; ++k) {
        char line[128];
        if (quoted)
            std::snprintf(line, sizeof line, "\"%d\"%s%d.125%s%d.5%s%d.0625\n", k, sep, k % 700, sep, k / 700, sep,
                          k * 7 % 1000);
        else
            std::snprintf(line, sizeof line, "%d.125%s%d.5%s%d.0625\n", k % 700, sep, k / 700, sep, k * 7 % 1000);
        s += line;
    }
    s.resize(gridtint::kDetectSampleBytes);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int a = 1; a < argc; ++a) timeIt(argv[a], [&] { return gridtint::detectFileLayout(argv[a]); });
        return 0;
    }
    for (const char* sep : {" ", ",", ";", "\t"})
        for (bool quoted : {false, true}) {
            const std::string s = sample(sep, quoted);
            const std::string name = std::string("64 KiB, separator '") + (sep[0] == '\t' ? "\\t" : sep) + "'" +
                                     (quoted ? ", quoted" : "");
            timeIt(name.c_str(), [&] { return gridtint::detectLayout(s, false); });
        }
    return 0;
}
