// SPDX-License-Identifier: GPL-3.0-or-later
// Times the data reader on a generated regular grid of 4,000,000 records
// (about 100 MB, one header line, "x y z" per line, x fastest): the survey,
// the ordered load right after it (which takes the values the survey kept),
// the ordered load reading the file itself, a survey written with plain
// fscanf, and the parse limit (a bare loop converting every number of the
// same bytes with std::from_chars on one core). Prints the median of
// several runs and the median of the run-by-run ratios to the parse limit.
//
// Usage: bench_data [RUNS]   (default 5)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "data/survey_cache.h"
#include "platform/headless_ui.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNx = 2000;
constexpr int kNy = 2000;

std::string writeGrid(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fprintf(f, "x y z\n");
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i)
            std::fprintf(f, "%.1f %.2f %.6f\n", i * 0.5, j * 0.25, std::sin(i * 0.01) * std::cos(j * 0.013) * 100.0);
    std::fclose(f);
    return path.string();
}

// The parse limit: every number converted, nothing else done.
double parseLimit(const std::string& path, std::size_t& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    bytes = static_cast<std::size_t>(st.st_size);
    const char* base = static_cast<const char*>(::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0));
    ::madvise(const_cast<char*>(base), bytes, MADV_SEQUENTIAL);
    const char* p = static_cast<const char*>(std::memchr(base, '\n', bytes)) + 1;
    const char* end = base + bytes;
    double sum = 0;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
        if (p >= end) break;
        double v;
        auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) break;
        sum += v;
        p = r.ptr;
    }
    ::munmap(const_cast<char*>(base), bytes);
    ::close(fd);
    return sum;
}

// The same survey loop over records read with fscanf("%lf").
int fscanfSurvey(const std::string& path, double& zMax) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
    double x, y, z, xMin = 1e300, xMax = -1e300, zMin = 1e300;
    zMax = -1e300;
    int n = 0;
    while (std::fscanf(f, "%lf", &x) == 1 && std::fscanf(f, "%lf", &y) == 1 && std::fscanf(f, "%lf", &z) == 1 &&
           !std::feof(f)) {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
        ++n;
    }
    std::fclose(f);
    return n;
}

double msOf(const std::function<void()>& work) {
    auto t0 = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace gridtint;
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto path = std::filesystem::temp_directory_path() / ("gridtint-bench-" + std::to_string(::getpid()) + ".dat");
    std::string file = writeGrid(path);
    if (file.empty()) {
        std::fprintf(stderr, "bench_data: cannot write %s\n", path.c_str());
        return 1;
    }

    AppState s;
    s.dataFileName = file;
    s.columnCount = 3;
    s.headerLines = 1;
    HeadlessUi ui;
    std::size_t bytes = 0;
    double sink = 0;
    int bad = 0;

    parseLimit(file, bytes);  // warm the page cache
    // The three are timed in turn within each run, and each ratio is taken
    // run by run, so that a drift in the machine's speed cancels out.
    std::vector<double> tParse, tSurvey, tLoad, tRead, rSurvey, rLoad, rRead;
    for (int i = 0; i < runs; ++i) {
        tParse.push_back(msOf([&] { sink += parseLimit(file, bytes); }));
        tSurvey.push_back(msOf([&] { bad += surveyDataFile(s, ui) == StageResult::Failed; }));
        tLoad.push_back(msOf([&] { bad += loadGridOrdered(s, ui) == StageResult::Failed; }));
        s.surveyValues.reset();
        tRead.push_back(msOf([&] { bad += loadGridOrdered(s, ui) == StageResult::Failed; }));
        rSurvey.push_back(tSurvey.back() / tParse.back());
        rLoad.push_back(tLoad.back() / tParse.back());
        rRead.push_back(tRead.back() / tParse.back());
    }
    int records = s.dataCount;
    double zMax = 0;
    int fscanfRecords = 0;
    std::vector<double> tFscanf, rFscanf;
    for (int i = 0; i < std::min(runs, 3); ++i) {
        double p = msOf([&] { sink += parseLimit(file, bytes); });
        tFscanf.push_back(msOf([&] { fscanfRecords = fscanfSurvey(file, zMax); }));
        rFscanf.push_back(tFscanf.back() / p);
    }
    std::filesystem::remove(path);

    if (bad || records != kNx * kNy || fscanfRecords != records || s.gridNx != kNx || s.gridNy != kNy ||
        zMax != s.zMax) {
        std::fprintf(stderr, "bench_data: wrong results (records %d, fscanf %d, grid %d x %d)\n", records,
                     fscanfRecords, s.gridNx, s.gridNy);
        return 1;
    }
    double mb = static_cast<double>(bytes) / 1e6;
    std::printf("file: %d records, %.1f MB; median of %d runs (fscanf: %d)\n", records, mb, runs, std::min(runs, 3));
    std::printf("%-28s %9s %9s %9s\n", "", "ms", "MB/s", "x limit");
    auto row = [&](const char* name, const std::vector<double>& ms, const std::vector<double>& ratio) {
        double m = median(ms);
        std::printf("%-28s %9.1f %9.1f %9.2f\n", name, m, mb / (m / 1000.0), ratio.empty() ? 1.0 : median(ratio));
    };
    row("parse limit (from_chars)", tParse, {});
    row("surveyDataFile", tSurvey, rSurvey);
    row("loadGridOrdered after it", tLoad, rLoad);
    row("loadGridOrdered, file read", tRead, rRead);
    row("fscanf survey", tFscanf, rFscanf);
    std::printf("(x limit: the median of the run-by-run ratios to the parse limit)\n");
    return sink == 12345.678 ? 2 : 0;
}
