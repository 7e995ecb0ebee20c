// SPDX-License-Identifier: GPL-3.0-or-later
// Times the data stream over files of 1,000,000 "x y z" records whose z
// values are written in three ways: plain ("%.6f"), with a sign always
// written ("%+.6f", as many instruments do), and with one value in ten
// "nan". Each file is read number by number once with the helper threads
// and once on the calling thread alone; the ratio of the two shows what the
// threads cost or save on such a file (below 1: they save). Prints the
// median of several runs, each pair timed back to back so that a drift in
// the machine's speed cancels out, and how often a run was handed to the
// helpers.
//
// Usage: bench_data_stall [RUNS [CASE]]   (RUNS default 5; CASE plain,
// signed or nan: that file only)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_stream.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1000000;

enum class Shape { Plain, Signed, NanSprinkled };

bool writeFile(const std::filesystem::path& path, Shape shape) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (int i = 0; i < kRecords; ++i) {
        const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.25, z = std::sin(i * 0.001) * 100.0;
        if (shape == Shape::Signed)
            std::fprintf(f, "%.1f %.2f %+.6f\n", x, y, z);
        else if (shape == Shape::NanSprinkled && i % 10 == 3)
            std::fprintf(f, "%.1f %.2f nan\n", x, y);
        else
            std::fprintf(f, "%.1f %.2f %.6f\n", x, y, z);
    }
    return std::fclose(f) == 0;
}

struct Pass {
    double ms = 0;
    long long numbers = 0;
    long long handovers = 0;
};

Pass readAll(const std::string& path, int threads) {
    gridtint::BulkOptions bulk;
    bulk.threads = threads;
    gridtint::DataStream in(gridtint::DataStream::kDefaultBlock, bulk);
    Pass pass;
    const auto t0 = Clock::now();
    if (!in.open(path)) return pass;
    double v = 0;
    for (;;) {
        const int r = in.readDouble(v);
        if (r == 1) {
            ++pass.numbers;
        } else if (r < 0 || in.readChar() < 0) {
            break;
        }
    }
    pass.handovers = in.handovers();
    in.close();
    pass.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return pass;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "gridtint-stall-" + std::to_string(::getpid());
    std::printf("%d records a file; median of %d runs\n", kRecords, runs);
    std::printf("%-14s %10s %10s %8s %10s\n", "z written as", "threads ms", "one ms", "ratio", "handovers");
    int bad = 0;
    const struct {
        const char* key;
        const char* name;
        Shape shape;
    } cases[] = {{"plain", "%.6f", Shape::Plain}, {"signed", "%+.6f", Shape::Signed}, {"nan", "10% nan", Shape::NanSprinkled}};
    for (const auto& c : cases) {
        if (argc > 2 && std::string(argv[2]) != c.key) continue;
        const auto path = dir / (stem + ".dat");
        if (!writeFile(path, c.shape)) {
            std::fprintf(stderr, "bench_data_stall: cannot write %s\n", path.c_str());
            return 1;
        }
        readAll(path.string(), 1);  // warm the page cache
        std::vector<double> tThreads, tOne, ratio;
        long long handovers = 0;
        for (int i = 0; i < runs; ++i) {
            const Pass many = readAll(path.string(), 0);
            const Pass one = readAll(path.string(), 1);
            if (many.numbers != 3LL * kRecords || one.numbers != many.numbers) ++bad;
            tThreads.push_back(many.ms);
            tOne.push_back(one.ms);
            ratio.push_back(many.ms / one.ms);
            handovers = many.handovers;
        }
        std::filesystem::remove(path);
        std::printf("%-14s %10.1f %10.1f %8.3f %10lld\n", c.name, median(tThreads), median(tOne), median(ratio),
                    handovers);
    }
    if (bad) {
        std::fprintf(stderr, "bench_data_stall: a pass read the wrong number of values\n");
        return 1;
    }
    std::printf("(ratio: threads / one thread, the median of the run-by-run ratios)\n");
    return 0;
}
