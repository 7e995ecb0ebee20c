// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built gridtint-render on small files made in a temporary folder
// and checks its exit status, its lines, its dumps and its picture.
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/color.h"
#include "support/restricted_run.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";
const char* kNoConfig = "gridtint: Default configuration\\n(default.gcnf) \\n does not exist";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Result {
    int status = -1;
    std::vector<std::string> out, err;
};

// Runs the renderer in dir with args (each passed as one word).
Result render(const testing::TempDir& dir, const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir.path().string() + "' && '" GRIDTINT_RENDER_PROGRAM "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " > run.out 2> run.err";
    int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = lines(testing::TempDir::read(dir.file("run.out")));
    r.err = lines(testing::TempDir::read(dir.file("run.err")));
    return r;
}

TEST(GridtintRender, PaintsThePaletteMapWithFrameAndTextAndWritesEveryDump) {
    testing::TempDir dir;
    dir.write("g.dat", kGrid);
    // One interval, red, holds every z of the file.
    dir.write("red.pal", "0 255 0 0\n100 0 0 255\n");
    const int L = 60, T = 40, W = 40, H = 30;
    Result r = render(dir, {"--set", "columnCount=3", "--set", "mapLeft=60", "--set", "mapTop=40",
                            "--set", "mapWidth=40", "--set", "mapHeight=30", "--palette", "red.pal",
                            "--click", "61,69", "--canvas", "300x200", "--output", "v.png", "--state",
                            "s.json", "--grid", "g.txt", "--map", "m.txt", "g.dat"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::vector<std::string>{kNoConfig});
    ASSERT_EQ(r.out.size(), 6u);
    EXPECT_EQ(r.out[0], "------- Map Point data --------");
    EXPECT_EQ(r.out[1], "Screen point=   61 ,   69");
    EXPECT_EQ(r.out[2], "Mapping point=    1 ,    1");

    EXPECT_EQ(testing::TempDir::read(dir.file("g.txt")), "5 6 7\n8 9 10\n");
    auto map = lines(testing::TempDir::read(dir.file("m.txt")));
    ASSERT_EQ(map.size(), static_cast<std::size_t>(H));
    EXPECT_EQ(map[0].rfind("5 ", 0), 0u);
    std::string json = testing::TempDir::read(dir.file("s.json"));
    for (const char* field : {"\"displayMode\": 0,", "\"paletteCount\": 2,", "\"paletteFileName\": \"red.pal\",",
                              "\"imageReady\": 1,", "\"pickMapX\": 1,", "\"dataFileName\": \"g.dat\","})
        EXPECT_NE(json.find(field), std::string::npos) << field;

    int w = 0, h = 0;
    std::vector<Color> px;
    ASSERT_TRUE(testing::readPng(dir.file("v.png"), w, h, px));
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; };
    EXPECT_EQ(at(L + 20, T + 15), rgbColor(255, 0, 0));   // inside the map
    EXPECT_EQ(at(L + W - 1, T + H - 1), rgbColor(255, 0, 0));  // the frame covers row T + H
    EXPECT_EQ(at(L + 20, T), rgbColor(0, 0, 0));          // the frame's top edge
    EXPECT_EQ(at(L + 20, T - 2), rgbColor(255, 255, 255));
    // The header line's glyphs are drawn: some black on its white cell.
    int black = 0;
    for (int y = 10; y < 24; ++y)
        for (int x = 10; x < 60; ++x) black += at(x, y) == 0;
    EXPECT_GT(black, 10);
}

// Missing values in the file: the run succeeds with a finite color range,
// the grid and map dumps print them as nan; a header line of 1500
// characters loads the grid a short one loads.
TEST(GridtintRender, MissingValuesAndLongHeaderLines) {
    for (const char* token : {"nan", "NaN", "inf", "-inf"}) {
        SCOPED_TRACE(token);
        testing::TempDir dir;
        dir.write("h.dat", std::string(1500, 'h') + "\n0 0 5\n1 0 " + token + "\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n");
        Result r = render(dir, {"--set", "columnCount=3", "--set", "mapWidth=3", "--set", "mapHeight=2", "--state",
                                "s.json", "--grid", "g.txt", "--map", "m.txt", "--output", "v.png", "h.dat"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, std::vector<std::string>{kNoConfig});
        const std::string json = testing::TempDir::read(dir.file("s.json"));
        for (const char* field : {"\"colorZmin\": 5.5,", "\"colorZmax\": 9.5,", "\"zMin\": 5,", "\"zMax\": 10,"}) {
            EXPECT_NE(json.find(field), std::string::npos) << field;
        }
        EXPECT_EQ(testing::TempDir::read(dir.file("g.txt")), "5 nan 7\n8 9 10\n");
        EXPECT_EQ(testing::TempDir::read(dir.file("m.txt")), "5 nan nan\n8 9 9\n");  // columns 0, 1, 1
    }
}

TEST(GridtintRender, FailedStagesPrintTheirMessagesAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> err;
    } cases[] = {
        // A file that cannot be opened is said once: the preview ends the run
        // where the window would go on to its dialog.
        {{"missing.dat"}, {kNoConfig, "gridtint: File does not exist"}},
        {{"."}, {kNoConfig, "gridtint: File is a folder, not a data file"}},
        // It would never end.
        {{"/dev/zero"}, {kNoConfig, "gridtint: File is not a regular file"}},
        {{"--set", "columnCount=3", "--set", "useRepair=1", "--answer", "no", "g.dat"},
         {kNoConfig, "gridtint: GridPoints(Empty,Overwitten,Total)=(0,0,6), Continue [no]"}},
        {{"--set", "columnCount=3", "--edit", "colorZmin=low", "g.dat"}, {kNoConfig, "gridtint: Enter a number."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err.back());
        testing::TempDir dir;
        dir.write("g.dat", kGrid);
        auto args = c.args;
        args.insert(args.begin(), {"--output", "v.png", "--state", "s.json"});
        Result r = render(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.file("v.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.json")));
    }
}

// A file compressed by gzip, bzip2, xz or zstd (as the tools write it) is
// rendered as its text is, to the same grid and picture; one cut short ends
// the run with what happened to its stream and where, and writes nothing.
TEST(GridtintRender, CompressedFilesRenderAsTheirTextAndACutOneWritesNothing) {
    const char* root = std::getenv("GRIDTINT_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string layouts = std::string(root) + "/tests/data/layouts/gdal_xyz.xyz";
    const std::vector<std::string> args = {"--set", "columnCount=3", "--set", "headerLines=0", "--grid", "g.txt",
                                           "--output", "v.png", "g.dat"};
    testing::TempDir plain;
    plain.write("g.dat", testing::TempDir::read(layouts));
    ASSERT_EQ(render(plain, args).status, 0);
    const std::string grid = testing::TempDir::read(plain.file("g.txt"));
    // The pixels: how they are deflated may differ from run to run.
    int w = 0, h = 0;
    std::vector<Color> picture;
    ASSERT_TRUE(testing::readPng(plain.file("v.png"), w, h, picture));
    const struct {
        const char *suffix, *name;
    } kinds[] = {{"gz", "gzip"}, {"bz2", "bzip2"}, {"xz", "xz"}, {"zst", "zstd"}};
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.name);
        const std::string bytes = testing::TempDir::read(layouts + "." + c.suffix);
        ASSERT_GT(bytes.size(), 20u);
        testing::TempDir dir;
        dir.write("g.dat", bytes);
        // The note that the file is compressed, which detection would take
        // into the settings, is beside the point here.
        const auto withoutNotes = [](std::vector<std::string> err) {
            std::erase_if(err, [](const std::string& l) { return l.rfind("gridtint: note: ", 0) == 0; });
            return err;
        };
        Result r = render(dir, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(withoutNotes(r.err), std::vector<std::string>{kNoConfig});
        EXPECT_EQ(testing::TempDir::read(dir.file("g.txt")), grid);
        int cw = 0, ch = 0;
        std::vector<Color> pixels;
        ASSERT_TRUE(testing::readPng(dir.file("v.png"), cw, ch, pixels));
        EXPECT_EQ(cw, w);
        EXPECT_EQ(ch, h);
        EXPECT_TRUE(pixels == picture);

        testing::TempDir cut;
        cut.write("g.dat", bytes.substr(0, bytes.size() - 10));
        r = render(cut, args);
        r.err = withoutNotes(r.err);
        EXPECT_EQ(r.status, 1);
        // The preview lines fail too when the cut leaves no text.
        ASSERT_GE(r.err.size(), 2u);
        for (std::size_t i = 1; i < r.err.size(); ++i)
            EXPECT_EQ(r.err[i].rfind(std::string("gridtint: The ") + c.name + " data of the file is ", 0), 0u) << r.err[i];
        EXPECT_FALSE(std::filesystem::exists(cut.file("g.txt")));
        EXPECT_FALSE(std::filesystem::exists(cut.file("v.png")));
    }
}

// Grids as tools write them, north first, east last or compressed, opened
// with --detect and no other setting: the grid dump holds, row 0 at the
// least y and column 0 at the least x, every record where its coordinates
// say.
TEST(GridtintRender, DetectedFilesOfEveryOrderGiveTheirGridNorthUp) {
    const char* root = std::getenv("GRIDTINT_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string layouts = std::string(root) + "/tests/data/layouts/";
    // Synthetic orders beside the tools' files: x falling along each row,
    // and y varying fastest, falling.
    std::string eastFirst = "x y z\n", yFastest = "x y z\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 3; c >= 0; --c) eastFirst += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(10 * r + c) + ".5\n";
    for (int c = 0; c < 4; ++c)
        for (int r = 2; r >= 0; --r) yFastest += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(10 * r + c) + ".25\n";
    const struct {
        const char* name;
        std::string bytes, text;  // the file, and its text
    } cases[] = {
        {"GDAL XYZ export (descending y)", testing::TempDir::read(layouts + "gdal_xyz.xyz"), ""},
        {"GMT grd2xyz", testing::TempDir::read(layouts + "gmt_grd2xyz.xyz"), ""},
        {"numpy savetxt of an image (image row order)", testing::TempDir::read(layouts + "numpy_image.txt"), ""},
        {"descending x", eastFirst, ""},
        {"y fastest, descending y", yFastest, ""},
        {"gzip", testing::TempDir::read(layouts + "gdal_xyz.xyz.gz"), testing::TempDir::read(layouts + "gdal_xyz.xyz")},
        {"bzip2", testing::TempDir::read(layouts + "gdal_xyz.xyz.bz2"), testing::TempDir::read(layouts + "gdal_xyz.xyz")},
        {"xz", testing::TempDir::read(layouts + "gdal_xyz.xyz.xz"), testing::TempDir::read(layouts + "gdal_xyz.xyz")},
        {"zstd", testing::TempDir::read(layouts + "gdal_xyz.xyz.zst"), testing::TempDir::read(layouts + "gdal_xyz.xyz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        dir.write("data", c.bytes);
        Result r = render(dir, {"--detect", "--grid", "g.txt", "data"});
        ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.err);
        // The records, by their coordinates.
        std::set<double> xs, ys;
        std::vector<std::array<double, 3>> records;
        std::istringstream text(c.text.empty() ? c.bytes : c.text);
        for (std::string line; std::getline(text, line);) {
            std::istringstream fields(line);
            std::array<double, 3> v;
            if (fields >> v[0] >> v[1] >> v[2]) {
                records.push_back(v);
                xs.insert(v[0]);
                ys.insert(v[1]);
            }
        }
        const std::vector<std::string> rows = lines(testing::TempDir::read(dir.file("g.txt")));
        ASSERT_EQ(rows.size(), ys.size());
        ASSERT_EQ(records.size(), xs.size() * ys.size());
        std::vector<std::vector<double>> grid;
        for (const std::string& row : rows) {
            std::istringstream cells(row);
            grid.emplace_back();
            for (double v; cells >> v;) grid.back().push_back(v);
            ASSERT_EQ(grid.back().size(), xs.size());
        }
        for (const auto& v : records) {
            const auto col = std::distance(xs.begin(), xs.find(v[0]));
            const auto row = std::distance(ys.begin(), ys.find(v[1]));
            EXPECT_EQ(grid[row][col], v[2]) << "x " << v[0] << " y " << v[1];
        }
    }
}

// Each output, and all four at once, written into a folder on a full disk
// or a read-only folder: the run ends with status 1 and names the file, and
// every old file is as it was, with nothing added beside it.
TEST(GridtintRender, FullDiskAndReadOnlyFolderKeepEveryOldFile) {
    testing::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);  // the run's own lines, whoever runs it
    dir.write("g.dat", kGrid);
    const std::string folder = dir.file("out");
    std::filesystem::create_directory(folder);
    struct Output {
        const char* option;
        const char* name;
    };
    const Output outputs[] = {{"--output", "v.png"}, {"--state", "s.json"}, {"--grid", "g.txt"}, {"--map", "m.txt"}};
    auto writeOld = [&] {
        for (const auto& o : outputs) dir.write(std::string("out/") + o.name, std::string("old ") + o.name);
        return 0;
    };
    // 0 when the run failed on `failing` and left the folder as it was.
    auto runAndCheck = [&](const std::vector<std::string>& outArgs, const std::string& failing,
                           const std::set<std::string>& extra) {
        // --force: the old files are root's when the run is another user's,
        // and it is the folder's failure that is looked at here.
        std::vector<std::string> args = {"--force", "--set", "columnCount=3", "--canvas", "600x400"};
        args.insert(args.end(), outArgs.begin(), outArgs.end());
        args.push_back("g.dat");
        Result r = render(dir, args);
        if (r.status != 1) return 1;
        if (r.err.empty() || r.err.back() != "gridtint-render: cannot write " + failing) return 2;
        std::set<std::string> names(extra);
        for (const auto& o : outputs) {
            names.insert(o.name);
            if (testing::TempDir::read(folder + "/" + o.name) != std::string("old ") + o.name) return 3;
        }
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder)) found.insert(e.path().filename());
        return found == names ? 0 : 4;
    };
    const char* codes = "1: status not 1, 2: wrong message, 3: an old file changed, 4: a file added or lost";
    std::vector<std::pair<std::vector<std::string>, std::string>> runs;
    std::vector<std::string> all;
    for (const auto& o : outputs) {
        std::string path = folder + "/" + o.name;
        runs.push_back({{o.option, path}, path});
        all.insert(all.end(), {o.option, path});
    }
    runs.push_back({all, folder + "/s.json"});  // the first of them in the order written

    writeOld();
    for (const auto& [args, failing] : runs) {
        SCOPED_TRACE("read-only folder: " + failing + (args.size() > 2 ? " (all outputs)" : ""));
        int status = testing::runWithReadOnlyFolder(folder, [&] { return runAndCheck(args, failing, {}); });
        EXPECT_EQ(status, 0) << codes;
    }
    for (const auto& [args, failing] : runs) {
        SCOPED_TRACE("full disk: " + failing + (args.size() > 2 ? " (all outputs)" : ""));
        int status = testing::runWithFullDisk(folder, writeOld, [&] { return runAndCheck(args, failing, {"filler"}); });
        if (status == testing::kRestrictionUnavailable)
            GTEST_SKIP() << "full-disk runs not made: mounting a tmpfs needs root";
        EXPECT_EQ(status, 0) << codes;
    }
}

TEST(GridtintRender, ReadsTheConfigurationOfTheCurrentFolderOrTheOneGiven) {
    testing::TempDir dir;
    dir.write("g.dat", kGrid);
    // Three columns, a 20 x 10 map at (100, 30) and grayscale.
    const char* config = "3 1 2 3 1\n20 10 100 30 0 0\n10.0 0.0\n255 128 2 0 0 1.0\n5 5 15 15\n10 15 50 5\n250 30 5 2\n";
    dir.write("default.gcnf", config);
    Result r = render(dir, {"--state", "s.json", "g.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_NE(testing::TempDir::read(dir.file("s.json")).find("\"mapLeft\": 100,"), std::string::npos);

    dir.write("other.gcnf", "4 1 2 3 1\n");  // short: the warning, then the run goes on
    r = render(dir, {"--config", "other.gcnf", "--set", "columnCount=3", "g.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::vector<std::string>{kNoConfig});
}

// Settings at the int limits place labels at the edge of the coordinate
// range and ask for billions of ticks: the paint stays on the view, draws
// its labels there without overflowing, and ends (a sanitizer build stops
// at any overflow).
TEST(GridtintRender, SettingsAtTheIntLimitsPaintTheView) {
    testing::TempDir dir;
    dir.write("g.dat", kGrid);
    struct Picture {
        int w = 0, h = 0;
        std::vector<Color> px;
        Color at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    };
    auto paint = [&](const std::vector<std::string>& settings, Picture& pic) {
        std::vector<std::string> args = {"--set", "columnCount=3", "--canvas", "1100x700", "--output", "v.png"};
        args.insert(args.end(), settings.begin(), settings.end());
        args.push_back("g.dat");
        Result r = render(dir, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, std::vector<std::string>{kNoConfig});
        return testing::readPng(dir.file("v.png"), pic.w, pic.h, pic.px) && pic.w == 1100 && pic.h == 700;
    };
    Picture plain;
    ASSERT_TRUE(paint({}, plain));
    const Color black = rgbColor(0, 0, 0);
    struct Case {
        std::vector<std::string> settings;
        bool tickEveryPixel;
    };
    const Case cases[] = {
        {{"--set", "hLabelShiftX=-2147483648", "--set", "vLabelShiftY=-2147483648"}, false},
        {{"--set", "hTickCount=2147483647", "--set", "vTickCount=2147483647", "--set", "scaleLevels=2147483647",
          "--set", "scaleLength=2147483647", "--set", "scaleWidth=2147483647"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings[1]);
        Picture pic;
        ASSERT_TRUE(paint(c.settings, pic));
        // The 512 x 512 map at (400, 51) and its frame are painted as with
        // the start values.
        int differing = 0;
        for (int y = 51; y < 562; ++y)
            for (int x = 401; x < 911; ++x) differing += pic.at(x, y) != plain.at(x, y);
        EXPECT_EQ(differing, 0);
        for (int x = 400; x < 912; ++x) EXPECT_EQ(pic.at(x, 50), black) << x;
        if (!c.tickEveryPixel) continue;
        // A tick on every pixel of both axes: a solid band under the map and
        // left of it.
        for (int x = 400; x < 912; ++x) EXPECT_EQ(pic.at(x, 570), black) << x;
        for (int y = 51; y < 563; ++y) EXPECT_EQ(pic.at(390, y), black) << y;
    }
}

// An output that names the data file, directly or through a link, or a
// file another output names, ends the run as a usage error before anything
// is read or written.
TEST(GridtintRender, OutputsNeverReplaceTheInputOrEachOther) {
    const std::vector<std::string> cases[] = {
        {"--output", "g.dat"},
        {"--grid", "link.dat"},
        {"--state", "./g.dat"},
        {"--state", "x", "--output", "x"},
        {"--map", "default.gcnf"},
    };
    for (const auto& outputs : cases) {
        SCOPED_TRACE(::testing::PrintToString(outputs));
        testing::TempDir dir;
        dir.write("g.dat", kGrid);
        dir.write("default.gcnf", "3 1 2 3 1\n");
        ASSERT_EQ(::symlink("g.dat", dir.file("link.dat").c_str()), 0);
        std::vector<std::string> args = {"--set", "columnCount=3"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        args.push_back("g.dat");
        Result r = render(dir, args);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.err.size(), 2u);
        EXPECT_EQ(r.err[1], "Try 'gridtint-render --help' for more information.");
        EXPECT_EQ(testing::TempDir::read(dir.file("g.dat")), kGrid);
        EXPECT_EQ(testing::TempDir::read(dir.file("default.gcnf")), "3 1 2 3 1\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    }
}

// A write-protected output (mode 444 in a writable folder, also behind a
// link) is refused unless --force is given: the rename would otherwise
// replace it silently where a plain write would be refused. With --force it
// is replaced and keeps its mode.
TEST(GridtintRender, AWriteProtectedOutputIsReplacedOnlyWithForce) {
    for (const char* output : {"old.png", "link.png"}) {
        SCOPED_TRACE(output);
        testing::TempDir dir;
        dir.write("g.dat", kGrid);
        const std::string old = dir.write("old.png", "old");
        ASSERT_EQ(::chmod(old.c_str(), 0444), 0);
        ASSERT_EQ(::symlink("old.png", dir.file("link.png").c_str()), 0);
        Result r = render(dir, {"--set", "columnCount=3", "--state", "s.json", "--output", output, "g.dat"});
        EXPECT_EQ(r.status, 2);
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err[0], std::string("gridtint-render: --output '") + output +
                                "' is write-protected; give --force to replace it");
        EXPECT_EQ(testing::TempDir::read(old), "old");
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.json")));

        r = render(dir, {"--force", "--set", "columnCount=3", "--output", output, "g.dat"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(testing::TempDir::read(old).substr(1, 3), "PNG");
        struct stat st;
        ASSERT_EQ(::stat(old.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
    }
}

// A named pipe is not read (it has no start to read from again); the window
// and the renderer say so instead of calling it missing.
TEST(GridtintRender, APipeAsTheDataFileIsNamedForWhatItIs) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.dat").c_str(), 0600), 0);
    Result r = render(dir, {"--state", "s.json", "pipe.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (std::vector<std::string>{kNoConfig, "gridtint: File is not a regular file"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.json")));
}

// Where the process pid has read the file path up to; -1 while it has not
// opened it (or has closed it again).
long long readPosition(pid_t pid, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
        if (fs::read_symlink(fd.path(), ec) != path) continue;
        // The run may close the file at any moment: a vanished entry is
        // simply not read.
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.path().filename().string());
        if (!info) continue;
        for (std::string key; info >> key;) {
            long long value = 0;
            info >> value;
            if (key == "pos:") return value;
        }
    }
    return -1;
}

// SIGINT and SIGTERM during a long read stop the run as the signal would
// end it, 130 and 143, with the outputs untouched and no temporary left.
// The run is held midway (GRIDTINT_HOLD_READ) so that the signal comes
// while it reads, however fast the machine.
TEST(GridtintRender, ASignalDuringTheReadLeavesEveryOutputAsItWas) {
    testing::TempDir dir;
    const std::string big = dir.file("big.dat");
    {
        std::string rows;
        std::ofstream out(big, std::ios::binary);
        out << "x y z\n";
        for (int r = 0; r < 500; ++r) {
            rows.clear();
            for (int c = 0; c < 1000; ++c) rows += std::to_string(c) + ' ' + std::to_string(r) + " 1.5\n";
            out << rows;
        }
    }
    dir.write("out.png", "old");
    dir.write("hold", "");
    struct Case {
        int signal;
        int status;
    };
    for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
        SCOPED_TRACE(c.signal);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.path().c_str()) != 0) _exit(99);
            if (!std::freopen("run.err", "w", stderr) || !std::freopen("run.out", "w", stdout)) _exit(99);
            setenv("GRIDTINT_HOLD_READ", dir.file("hold").c_str(), 1);
            execl(GRIDTINT_RENDER_PROGRAM, GRIDTINT_RENDER_PROGRAM, "--set", "columnCount=3", "--output", "out.png",
                  "--state", "s.json", "big.dat", static_cast<char*>(nullptr));
            _exit(98);
        }
        long long pos = -1;
        int raw = 0;
        bool ended = false;
        // Held, the run keeps its data file open until the signal comes.
        while (pos < 0) {
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                ended = true;
                break;
            }
            pos = readPosition(pid, big);
            usleep(500);
        }
        ASSERT_FALSE(ended) << "the run ended before its read could be interrupted";
        kill(pid, c.signal);
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        EXPECT_EQ(testing::TempDir::read(dir.file("out.png")), "old");
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
        EXPECT_EQ(names, (std::set<std::string>{"big.dat", "hold", "out.png", "run.err", "run.out"}));
        EXPECT_EQ(lines(testing::TempDir::read(dir.file("run.err"))).back(), "gridtint: Reading was cancelled.");
    }
}

TEST(GridtintRender, UsageErrorsAndHelp) {
    testing::TempDir dir;
    Result r = render(dir, {"--zoom", "2", "g.dat"});
    EXPECT_EQ(r.status, 2);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err[0], "gridtint-render: unknown option '--zoom'");
    r = render(dir, {"--set", "mapWidth=wide", "g.dat"});
    EXPECT_EQ(r.status, 2);
    r = render(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_NE(std::find(r.out.begin(), r.out.end(), "SYNOPSIS"), r.out.end());
    r = render(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(r.out, std::vector<std::string>{"gridtint-render " GRIDTINT_PROJECT_VERSION});
}

// Two PNG files of the same size and pixels. The pictures, not the bytes:
// on a busy machine the fast deflater now and then encodes the same rows
// in other (equally valid) words.
bool samePicture(const std::string& a, const std::string& b) {
    int wa = 0, ha = 0, wb = 0, hb = 0;
    std::vector<Color> pa, pb;
    return testing::readPng(a, wa, ha, pa) && testing::readPng(b, wb, hb, pb) && wa == wb && ha == hb && pa == pb;
}

TEST(GridtintRender, AViewOfTheWholeSurveyIsTheSamePicture) {
    testing::TempDir dir;
    std::string grid = "x y z\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 41; ++c) grid += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(c * r % 17) + "\n";
    dir.write("g.dat", grid);
    const std::vector<std::string> base = {"--set", "columnCount=3", "--set", "smoothing=1", "--click", "500,200"};
    const struct {
        const char* view;  // empty: none
        const char* png;
    } runs[] = {{"", "none.png"}, {"0,40,0,20", "whole.png"}, {"3.5,12,2,9.75", "zoomed.png"}};
    for (const auto& run : runs) {
        std::vector<std::string> args = base;
        if (*run.view) args.insert(args.end(), {"--view", run.view});
        args.insert(args.end(), {"--output", run.png, "g.dat"});
        ASSERT_EQ(render(dir, args).status, 0) << run.view;
    }
    EXPECT_TRUE(samePicture(dir.file("whole.png"), dir.file("none.png")));
    EXPECT_FALSE(samePicture(dir.file("zoomed.png"), dir.file("none.png")));
    for (const char* bad : {"1,2,3", "2,1,0,1", "0,1,0,nan", "0,1,0,1,5", "a,b,c,d"}) {
        Result r = render(dir, {"--view", bad, "g.dat"});
        EXPECT_EQ(r.status, 2) << bad;
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Points gridded by either method go through everything after the load as
// any grid does: a zoomed view with contours and the equalized scale, a
// profile, vector output, --grid with the holes as nan.
TEST(GridtintRender, ScatteredGridsGoThroughEveryOutput) {
    for (const char* method : {"1", "2"}) {
        SCOPED_TRACE(method);
        testing::TempDir dir;
        std::string data = "x y z\n";
        for (int k = 0; k < 400; ++k) {
            const double a = k * 2.399963, r = std::sqrt((k + 0.5) / 400);  // a sunflower disc
            const double x = r * std::cos(a), y = r * std::sin(a);
            data += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(10 + 3 * x - y * y) + "\n";
        }
        dir.write("disc.dat", data);
        Result r = render(dir, {"--set", "columnCount=3", "--set", std::string("gridMethod=") + method, "--set",
                                "contourCount=6", "--set", "scaleMode=2", "--edit", "gridNx=41", "--edit", "gridNy=41",
                                "--view", "-0.5,0.5,-0.5,0.5", "--profile", "-1,0,1,0:p.csv", "--grid", "g.txt",
                                "--output", "v.svg", "disc.dat"});
        ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.err);
        const std::string grid = testing::TempDir::read(dir.file("g.txt"));
        EXPECT_NE(grid.find("nan"), std::string::npos);  // the square's corners, outside the disc
        EXPECT_NE(testing::TempDir::read(dir.file("v.svg")).find("</svg>"), std::string::npos);
        const std::string profile = testing::TempDir::read(dir.file("p.csv"));
        EXPECT_EQ(profile.rfind("distance,x,y,z\n", 0), 0u);
        EXPECT_NE(profile.find(",nan"), std::string::npos);  // the ends stand outside the hull
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Shading set with --set: at strength 0 the picture is the unshaded one
// byte for byte, at full strength it is not; a value out of range is a
// usage error, and the point box gains the slope and aspect.
TEST(GridtintRender, ShadingSetOnTheCommandLine) {
    testing::TempDir dir;
    std::string grid = "x y z\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 31; ++c)
            grid += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string((c - 15) * (c - 15) + 3 * r) + "\n";
    dir.write("g.dat", grid);
    auto run = [&](std::vector<std::string> extra, const char* png) {
        std::vector<std::string> args = {"--set", "columnCount=3"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--output", png, "g.dat"});
        return render(dir, args);
    };
    auto same = [&](const char* a, const char* b) {
        return testing::TempDir::read(dir.file(a)) == testing::TempDir::read(dir.file(b));
    };
    ASSERT_EQ(run({}, "plain.png").status, 0);
    const Result clicked = run({"--click", "600,300"}, "clicked.png");
    ASSERT_EQ(clicked.status, 0);
    for (const char* blend : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(blend);
        const std::string b = std::string("shadeBlend=") + blend;
        ASSERT_EQ(run({"--set", "shading=1", "--set", b, "--set", "shadeStrength=0"}, "zero.png").status, 0);
        EXPECT_TRUE(same("zero.png", "plain.png"));
        ASSERT_EQ(run({"--set", "shading=1", "--set", b}, "full.png").status, 0);
        EXPECT_FALSE(same("full.png", "plain.png"));
        const Result box = run({"--set", "shading=1", "--set", b, "--click", "600,300"}, "box.png");
        ASSERT_EQ(box.out.size(), clicked.out.size() + 1);
        EXPECT_EQ(box.out.back().rfind("slope = ", 0), 0u) << box.out.back();
    }
    for (const char* bad : {"shadeAzimuth=1e308", "shadeAltitude=-5", "shadeZFactor=0", "shadeZFactor=nan"})
        EXPECT_EQ(render(dir, {"--set", bad, "g.dat"}).status, 2) << bad;
}

// --shade-by: the colors of the data file under the relief of another on
// the same grid; shading by the data file itself is plain shading.
TEST(GridtintRender, ShadeByAnotherFileOnTheSameGrid) {
    testing::TempDir dir;
    auto table = [](int rows, double (*z)(int, int)) {
        std::string text = "x y z\n";
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 31; ++c) text += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(z(c, r)) + "\n";
        return text;
    };
    dir.write("g.dat", table(21, [](int c, int r) { return 0.5 * c + 0.2 * r; }));
    dir.write("h.dat", table(21, [](int c, int r) { return 6 * std::sin(c / 3.0) * std::cos(r / 4.0); }));
    dir.write("short.dat", table(20, [](int c, int r) { return 1.0 * c * r; }));
    auto run = [&](std::vector<std::string> extra, const char* png) {
        std::vector<std::string> args = {"--set", "columnCount=3"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--output", png, "g.dat"});
        return render(dir, args);
    };
    auto picture = [&](const char* png) { return testing::TempDir::read(dir.file(png)); };
    ASSERT_EQ(run({}, "plain.png").status, 0);
    ASSERT_EQ(run({"--set", "shading=1"}, "own.png").status, 0);
    ASSERT_EQ(run({"--shade-by", "g.dat"}, "self.png").status, 0);
    EXPECT_EQ(picture("self.png"), picture("own.png"));
    const Result other = run({"--shade-by", "h.dat"}, "other.png");
    ASSERT_EQ(other.status, 0);
    EXPECT_NE(picture("other.png"), picture("own.png"));
    EXPECT_NE(picture("other.png"), picture("plain.png"));

    const Result shorter = run({"--shade-by", "short.dat"}, "no.png");
    EXPECT_EQ(shorter.status, 1);
    ASSERT_FALSE(shorter.err.empty());
    EXPECT_EQ(shorter.err.back().rfind("gridtint: The relief of\\nshort.dat\\nhas 31 x 20 nodes", 0), 0u) << shorter.err.back();
    const Result missing = run({"--shade-by", "none.dat"}, "no.png");
    EXPECT_EQ(missing.status, 1);
    ASSERT_FALSE(missing.err.empty());
    EXPECT_EQ(missing.err.back(), "gridtint: Shade by none.dat:\\nFile does not exist");
    EXPECT_FALSE(std::filesystem::exists(dir.file("no.png")));
}

// --figure: the map with its axes and scale only, cropped to them with an
// 8-pixel margin; the header and the point box are left out (the click's
// lines are still printed), and --state keeps the real layout.
TEST(GridtintRender, AFigureIsTheMapItsAxesAndScaleCroppedToThem) {
    testing::TempDir dir;
    dir.write("g.dat", kGrid);
    Result plain = render(dir, {"--set", "columnCount=3", "--click", "600,300", "--output", "v.png", "g.dat"});
    ASSERT_EQ(plain.status, 0);
    Result r = render(dir, {"--set", "columnCount=3", "--click", "600,300", "--figure", "--output", "f.png",
                            "--state", "s.json", "g.dat"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);
    int pw = 0, ph = 0, w = 0, h = 0;
    std::vector<Color> whole, fig;
    ASSERT_TRUE(testing::readPng(dir.file("v.png"), pw, ph, whole));
    ASSERT_TRUE(testing::readPng(dir.file("f.png"), w, h, fig));
    EXPECT_LT(w, pw - 300);  // the header's and the box's room is gone
    auto at = [&](int x, int y) { return fig[static_cast<std::size_t>(y) * w + x]; };
    // The margins are white and something is drawn just inside each of them.
    const Color white = rgbColor(255, 255, 255);
    int inked = 0;
    for (int m = 0; m < 8; ++m) {
        for (int x = 0; x < w; ++x) inked += (at(x, m) != white) + (at(x, h - 1 - m) != white);
        for (int y = 0; y < h; ++y) inked += (at(m, y) != white) + (at(w - 1 - m, y) != white);
    }
    EXPECT_EQ(inked, 0);
    bool top = false, left = false;
    for (int x = 0; x < w; ++x) top = top || at(x, 8) != white;
    for (int y = 0; y < h; ++y) left = left || at(8, y) != white;
    EXPECT_TRUE(top && left);
    // The map's pixels are those of the whole view, moved.
    const std::string json = testing::TempDir::read(dir.file("s.json"));
    EXPECT_NE(json.find("\"mapLeft\": 400,"), std::string::npos);
    EXPECT_NE(json.find("\"dataLoaded\": 1,"), std::string::npos);
}

// --scale N paints the picture anew at N pixels a view pixel: N times the
// size, each map pixel an N x N block of its color at the place of the
// plain picture's, the texts drawn at their larger size (smoothed glyphs,
// not the plain picture's black and white pixels blown up). --scale 1 is
// the plain picture to the byte, the figure's too.
TEST(GridtintRender, AScaledPictureIsPaintedAnewAtItsPixels) {
    testing::TempDir dir;
    dir.write("g.dat", kGrid);
    for (const bool figure : {false, true}) {
        SCOPED_TRACE(figure ? "figure" : "view");
        std::vector<std::string> base = {"--set", "columnCount=3", "--click", "600,300"};
        if (figure) base.push_back("--figure");
        auto run = [&](const std::vector<std::string>& more, const std::string& out) {
            std::vector<std::string> args = base;
            args.insert(args.end(), more.begin(), more.end());
            for (const std::string& a : {std::string("--output"), out, std::string("g.dat")}) args.push_back(a);
            return render(dir, args).status;
        };
        ASSERT_EQ(run({}, "1.png"), 0);
        ASSERT_EQ(run({"--scale", "1"}, "s1.png"), 0);
        EXPECT_TRUE(samePicture(dir.file("1.png"), dir.file("s1.png")));
        int w = 0, h = 0;
        std::vector<Color> plain;
        ASSERT_TRUE(testing::readPng(dir.file("1.png"), w, h, plain));
        // The map lies inside its frame, whose top edge is the first long
        // black run (the figure moves the map) and whose left edge the first
        // column of it to go down (a tick runs into it from the left).
        int mapLeft = -1, mapTop = -1;
        for (int y = 0; y < h && mapLeft < 0; ++y)
            for (int x = 0, black = 0; x < w; ++x) {
                black = plain[static_cast<std::size_t>(y) * w + x] == rgbColor(0, 0, 0) ? black + 1 : 0;
                if (black == 500) {
                    mapTop = y;
                    for (mapLeft = x - 499; plain[static_cast<std::size_t>(y + 2) * w + mapLeft] != rgbColor(0, 0, 0);)
                        ++mapLeft;
                    break;
                }
            }
        ASSERT_GE(mapLeft, 0);
        if (!figure) {
            EXPECT_EQ(std::make_pair(mapLeft, mapTop), std::make_pair(400, 50));
        }
        for (const int n : {2, 3}) {
            SCOPED_TRACE(n);
            const std::string name = "s" + std::to_string(n) + ".png";
            ASSERT_EQ(run({"--scale", std::to_string(n)}, name), 0);
            int sw = 0, sh = 0;
            std::vector<Color> scaled;
            ASSERT_TRUE(testing::readPng(dir.file(name), sw, sh, scaled));
            EXPECT_EQ(sw, n * w);
            EXPECT_EQ(sh, n * h);
            long long wrong = 0;
            for (int y = mapTop + 2; y < mapTop + 512; ++y)
                for (int x = mapLeft + 1; x < mapLeft + 511; ++x)
                    for (int k = 0; k < n * n; ++k)
                        wrong += scaled[static_cast<std::size_t>(n * y + k / n) * sw + n * x + k % n] !=
                                 plain[static_cast<std::size_t>(y) * w + x];
            EXPECT_EQ(wrong, 0) << "map pixels that are not their block";
            int greys = 0;
            for (const Color c : scaled)
                greys += redOf(c) == greenOf(c) && greenOf(c) == blueOf(c) && redOf(c) > 0 && redOf(c) < 255;
            EXPECT_GT(greys, 100) << "the texts' glyphs have smoothed edges";
        }
    }
    for (const char* bad : {"0", "9", "1.5", "two", ""})
        EXPECT_EQ(render(dir, {"--scale", bad, "--output", "x.png", "g.dat"}).status, 2) << bad;
}

}  // namespace
}  // namespace gridtint
