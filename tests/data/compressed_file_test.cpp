// The survey and the loads of compressed data files, against the same text
// uncompressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/compression.h"
#include "data/file_samples.h"
#include "data/grid_loader.h"
#include "data/reader.h"
#include "data/survey_cache.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "support/compress.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::compressedBytes;
using testing::TempDir;

const Compression kKinds[] = {Compression::Gzip, Compression::Bzip2, Compression::Xz, Compression::Zstd};

// A grid of nx by ny records whose text spans more than one block of the
// reader, with values of every length and a missing one.
std::string gridText(int nx, int ny) {
    std::string text = "x y z\n";
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const int k = r * nx + c;
            text += formatText("%g %g ", c * 0.5, r * 0.25);
            text += k == 777 ? std::string("nan") : formatText("%.*g", 1 + k % 17, static_cast<double>(k * 7919LL % 100003) / 7.0);
            text += k % 5 == 0 ? "\r\n" : "\n";
        }
    return text;
}

struct Loaded {
    StageResult survey = StageResult::Failed, load = StageResult::Failed;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::vector<std::string> texts;
    const AppState& s() const { return *state; }
};

// The survey and the ordered load of path; the load reads the file itself
// when keepValues is false.
Loaded load(const std::string& path, bool keepValues, bool binned = false) {
    Loaded out;
    AppState& s = *out.state;
    s.columnCount = 3;
    s.headerLines = 1;
    s.useRepair = binned ? 1 : 0;
    s.dataFileName = path;
    HeadlessUi ui;
    out.survey = surveyDataFile(s, ui);
    if (out.survey == StageResult::Done) {
        if (!keepValues) s.surveyValues.reset();
        out.load = loadGrid(s, ui);
    }
    out.texts = ui.texts();
    return out;
}

void expectSameGrid(const AppState& want, const AppState& got) {
    EXPECT_EQ(got.gridNx, want.gridNx);
    EXPECT_EQ(got.gridNy, want.gridNy);
    EXPECT_EQ(got.xFirst, want.xFirst);
    EXPECT_EQ(got.dataCount, want.dataCount);
    for (auto [a, b] : {std::pair{want.xMin, got.xMin}, {want.xMax, got.xMax}, {want.yMin, got.yMin},
                        {want.yMax, got.yMax}, {want.zMin, got.zMin}, {want.zMax, got.zMax}, {want.dx, got.dx},
                        {want.dy, got.dy}})
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
    ASSERT_EQ(got.gridNx, want.gridNx);
    ASSERT_EQ(got.gridNy, want.gridNy);
    const std::size_t cells = std::size_t(want.gridNx) * std::size_t(want.gridNy);
    // Bit for bit, NaN included.
    EXPECT_EQ(std::memcmp(want.dataGrid.data(), got.dataGrid.data(), cells * sizeof(double)), 0);
}

class CompressedFile : public ::testing::Test {
protected:
    // The text and its compressed copies are made once: compressing is
    // slow beside reading.
    static void SetUpTestSuite() {
        text_ = new std::string(gridText(400, 500));
        ASSERT_GT(text_->size(), DataStream::kDefaultBlock);
        copies_ = new std::vector<std::string>;
        for (Compression kind : kKinds) copies_->push_back(compressedBytes(kind, *text_));
    }
    static void TearDownTestSuite() {
        delete text_;
        delete copies_;
    }
    static const std::string& text() { return *text_; }
    static const std::string& copy(Compression kind) { return (*copies_)[static_cast<std::size_t>(kind) - 1]; }
    TempDir dir;

private:
    static std::string* text_;
    static std::vector<std::string>* copies_;
};
std::string* CompressedFile::text_ = nullptr;
std::vector<std::string>* CompressedFile::copies_ = nullptr;

TEST_F(CompressedFile, EveryKindGivesTheGridOfItsTextCellForCell) {
    const std::string plainPath = dir.write("grid.dat", text());
    for (bool keep : {true, false})
        for (bool binned : {false, true}) {
            SCOPED_TRACE(std::string(keep ? "values kept by the survey" : "the load reads the file") +
                         (binned ? ", binned" : ", ordered"));
            if (binned && keep) continue;  // a binned load always reads the file
            const Loaded plain = load(plainPath, keep, binned);
            ASSERT_EQ(plain.load, StageResult::Done);
            for (Compression kind : kKinds) {
                SCOPED_TRACE(compressionName(kind));
                // Named as a plain file: the first bytes tell.
                const Loaded got = load(dir.write("grid.txt", copy(kind)), keep, binned);
                ASSERT_EQ(got.survey, StageResult::Done);
                ASSERT_EQ(got.load, StageResult::Done);
                EXPECT_EQ(got.texts, plain.texts);
                expectSameGrid(plain.s(), got.s());
            }
        }
}

TEST_F(CompressedFile, ProgressCountsTheCompressedBytes) {
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        const std::string& bytes = copy(kind);
        DataStream in;
        ASSERT_TRUE(in.open(dir.write("grid.gz", bytes)));
        EXPECT_EQ(in.compression(), kind);
        HeadlessUi ui;
        in.reportProgressTo(ui, 0);
        std::size_t chars = 0;
        while (in.readChar() >= 0) ++chars;
        EXPECT_TRUE(in.eof());
        in.close();
        // The text without the CR of its CR LF ends.
        EXPECT_EQ(chars, text().size() - 400 * 500 / 5);
        const std::vector<int>& reports = ui.progressReports();
        ASSERT_GE(reports.size(), 3u);
        // The text's first block is far less than the whole file's share.
        EXPECT_LT(reports.front(), 100);
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end() - 1));
        EXPECT_EQ(reports[reports.size() - 2], 100);
        EXPECT_EQ(reports.back(), -1);
    }
}

// A cut or damaged stream fails the survey where its text stops, saying
// what happened to the stream and at which record the reading stopped.
TEST_F(CompressedFile, ACutOrDamagedStreamFailsTheSurveyWithWhereItStopped) {
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        const std::string& whole = copy(kind);
        const std::string name = compressionName(kind);
        // Damaged where every kind checks: a gzip member's text may come
        // out of damaged deflate data, wrong, and meet its check only at
        // its end, so the check is damaged there.
        std::string damaged = whole;
        const std::size_t at = kind == Compression::Gzip ? whole.size() - 8 : whole.size() / 2;
        for (std::size_t i = at; i < at + 8; ++i) damaged[i] = static_cast<char>(~damaged[i]);
        const struct {
            const char* name;
            std::string bytes;
            std::string problem;  // how the message begins
        } cases[] = {
            {"cut in the middle", whole.substr(0, whole.size() / 2),
             "The " + name + " data of the file is cut short: the file ends after byte " +
                 std::to_string(whole.size() / 2) + ", before the end of its compressed stream"},
            {"without its last byte", whole.substr(0, whole.size() - 1),
             "The " + name + " data of the file is "},
            {"damaged in the middle", damaged, "The " + name + " data of the file is damaged"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Loaded got = load(dir.write("grid.dat", c.bytes), true);
            EXPECT_EQ(got.survey, StageResult::Failed);
            EXPECT_EQ(got.s().dataCount, 0);
            ASSERT_EQ(got.texts.size(), 1u);
            EXPECT_EQ(got.texts[0].rfind(c.problem, 0), 0u) << got.texts[0];
            EXPECT_NE(got.texts[0].find("\nFile error at data line "), std::string::npos) << got.texts[0];
        }
        // Cut inside the header: the first record is the one that fails.
        const Loaded got = load(dir.write("grid.dat", whole.substr(0, 12)), true);
        ASSERT_EQ(got.texts.size(), 1u);
        EXPECT_NE(got.texts[0].find("cut short"), std::string::npos) << got.texts[0];
        EXPECT_NE(got.texts[0].find("\nFile Error reading data after header"), std::string::npos) << got.texts[0];
    }
}

// The samples of a first look are read at offsets of the file, which a
// compressed file's records have none of: it gets no preview.
TEST_F(CompressedFile, GetsNoSampledPreview) {
    AppState s;
    s.columnCount = 3;
    s.headerLines = 1;
    FileSamples g;
    s.dataFileName = dir.write("plain.dat", text());
    EXPECT_TRUE(sampleDataFile(s, g));
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        s.dataFileName = dir.write("grid.dat", copy(kind));
        EXPECT_FALSE(sampleDataFile(s, g));
    }
}

TEST_F(CompressedFile, ACancelledReadStopsMidStream) {
    const std::string big = gridText(400, 2000);  // many blocks of text
    for (Compression kind : {Compression::Gzip, Compression::Zstd}) {
        SCOPED_TRACE(compressionName(kind));
        AppState s;
        s.columnCount = 3;
        s.headerLines = 1;
        s.dataFileName = dir.write("big.dat", compressedBytes(kind, big));
        HeadlessUi ui;
        ui.cancelWhen = [&] { return ui.cancelQueries() >= 3; };
        EXPECT_EQ(surveyDataFile(s, ui), StageResult::Failed);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{kReadingCancelled});
        EXPECT_EQ(ui.cancelQueries(), 3);
        EXPECT_FALSE(s.surveyValues);
    }
}

}  // namespace
}  // namespace gridtint
