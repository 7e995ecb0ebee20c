// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/batch_render.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "display/map_view.h"
#include "display/point_inspection.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "shell/open_data_file.h"
#include "shell/view_nav.h"
#include "state/app_state.h"
#include "state/config.h"
#include "state/state_fields.h"
#include "support/restricted_run.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Tests of the batch renderer, from option parsing and text formatting up to whole runs checked
// through their messages, exit status, pictures and output files. Most whole runs go through
// RenderRun, which writes a data file into its own temporary folder, calls runBatchRender in its
// constructor and keeps what came back through the callbacks. A fake encoder stores the raw
// pixels, so pictures are compared without decoding a PNG. Positions and values in the
// expectations follow from this 3 x 2 grid, whose z runs from 5 to 10, unless a test brings its
// own data.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";

TEST(RenderOptions, UsageErrorsAreCaughtBeforeAnythingRuns) {
    // Only the parser sees these rows, and none of them creates the data file it names: a.dat
    // parses as a name alone, without having to exist.
    struct Case {
        std::vector<std::string> args;
        const char* error;  // start of the reason; null: parses
    } cases[] = {
        {{"a.dat"}, nullptr},
        {{"--set=mapWidth=300", "--edit", "gridNx=12", "--", "--odd.dat"}, nullptr},
        {{"--help"}, nullptr},
        {{}, "no data file given"},
        {{"a.dat", "b.dat"}, "only one data file"},
        {{"--colour", "a.dat"}, "unknown option '--colour'"},
        {{"a.dat", "--output"}, "option '--output' needs a value"},
        {{"--set", "nosuch=1", "a.dat"}, "unknown field 'nosuch'"},
        {{"--set", "mapWidth", "a.dat"}, "--set needs FIELD=VALUE"},
        {{"--set", "mapWidth=wide", "a.dat"}, "malformed value 'wide' for mapWidth"},
        {{"--set", "autoRangePercent=50", "a.dat"}, "malformed value '50' for autoRangePercent (a whole number from 0 to 49 is needed)"},
        {{"--set", "colorCentre=nan", "a.dat"}, "malformed value 'nan' for colorCentre (a finite number is needed)"},
        {{"--set", "colorCentre=-inf", "a.dat"}, "malformed value '-inf' for colorCentre (a finite number is needed)"},
        {{"--set", "imageReady=1", "a.dat"}, "field 'imageReady' is set by the program"},
        {{"--edit", "gridNx=-3", "a.dat"}, "the box of gridNx takes the digits 0 to 9 only"},
        {{"--edit", "dataFileName=b.dat", "a.dat"}, "'dataFileName' is not a box"},
        {{"--edit", "mapWidth=3", "a.dat"}, "'mapWidth' is not a box"},
        {{"--edit", "takeLog=2", "a.dat"}, "--edit takeLog takes 0 or 1"},
        {{"--edit", "repairMode=3", "a.dat"}, "--edit repairMode takes 0, 1 or 2"},
        {{"--answer", "maybe", "a.dat"}, "--answer takes yes or no"},
        {{"--click", "3;4", "a.dat"}, "--click needs X,Y"},
        {{"--canvas", "0x10", "a.dat"}, "--canvas needs WxH"},
        {{"--canvas", "20000x10", "a.dat"}, "--canvas needs WxH"},
        {{std::string(255, 'd')}, "the data file path is longer than 254"},
        // Only whole names: a start of one is no option.
        {{"--out", "v.png", "a.dat"}, "unknown option '--out'"},
        {{"--c=x", "a.dat"}, "unknown option '--c=x'"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"-x", "a.dat"}, "unknown option '-x'"},
        {{"--output=", "a.dat"}, "--output needs a file name"},
        {{"a.dat", "--", "-b.dat"}, "only one data file may be given ('a.dat', '-b.dat')"},
    };
    for (const auto& c : cases) {
        // The row without arguments has no args[0] to read, so it gets a label of its own in the
        // failure output.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        RenderOptions o;
        std::string error;
        bool ok = parseRenderOptions(c.args, o, error);
        // A row passes only if the verdict matches as well: a null error demands success, and any
        // text demands refusal.
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            // rfind with position 0 can match only at the start of the string, so this is a prefix
            // test. The rows can stop before wording that they do not want to pin down.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    RenderOptions o;
    std::string error;
    // Mixes both spellings, --name=value and --name value, in one call. The click may be negative:
    // -3 after the comma is kept as a coordinate and is not taken for an option.
    ASSERT_TRUE(parseRenderOptions({"--click=600,-3", "--canvas", "640x480", "--answer=no", "x.dat"}, o, error));
    EXPECT_EQ(o.clickX, 600);
    EXPECT_EQ(o.clickY, -3);
    EXPECT_EQ(o.canvasWidth, 640);
    EXPECT_EQ(o.answer, Answer::No);
}

// An output that would replace a file the run reads, or another output, is
// a usage error: the same file by its identity when it exists, the same path
// (links followed as the write follows them) when it does not.
TEST(RenderOptions, OutputsNeverNameAnInputOrEachOther) {
    // The folder holds one data file under three names: in.dat itself, a hard link and a symbolic
    // link. A comparison of path strings alone would miss the last two.
    testing::TempDir d;
    const std::string data = d.write("in.dat", kGrid);
    const std::string config = d.write("c.gcnf", "3 1 2 3 1\n");
    const std::string palette = d.write("p.pal", "0 0 0 0\n");
    // These are asserted, since a link that was not made would turn its row into a test of an
    // unrelated path.
    ASSERT_EQ(::link(data.c_str(), d.file("hard.dat").c_str()), 0);
    ASSERT_EQ(::symlink("in.dat", d.file("soft.dat").c_str()), 0);
    // This link dangles, because new.txt is never created. With no file to identify, the row that
    // uses it can match only if the link is followed to the path that a write would create.
    ASSERT_EQ(::symlink("new.txt", d.file("to-new.txt").c_str()), 0);
    // The folder must exist for sub/../in.dat to resolve, as the system looks up each part of a
    // path before it goes back up.
    std::filesystem::create_directory(d.file("sub"));
    // Used for the row without --config: default.gcnf in the current folder then counts as an
    // input, so --state may not name it.
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::vector<std::string> args;  // the data file in.dat is added
        const char* error;              // start of the reason; null: parses
    } cases[] = {
        {{"--output", data}, "--output '"},
        {{"--grid", d.file("hard.dat")}, "--grid '"},
        {{"--state", d.file("soft.dat")}, "--state '"},
        {{"--map", d.file("sub/../in.dat")}, "--map '"},
        {{"--config", config, "--output", config}, "--output '"},
        {{"--palette", palette, "--map", palette}, "--map '"},
        {{"--state", cwd + "/default.gcnf"}, "--state '"},
        {{"--state", d.file("x"), "--output", d.file("x")}, "--output and --state name the same file"},
        {{"--grid", d.file("new.txt"), "--map", d.file("to-new.txt")}, "--grid and --map name the same file"},
        {{"--grid", d.file("sub/../x"), "--map", d.file("x")}, "--grid and --map name the same file"},
        // Distinct files, and a device that takes any number of outputs.
        {{"--state", d.file("x"), "--output", d.file("y"), "--config", config, "--palette", palette}, nullptr},
        {{"--state", "/dev/null", "--grid", "/dev/null"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto args = c.args;
        // The data file goes last, behind complete option and value pairs, so it cannot be taken
        // for the value of an option.
        args.push_back(data);
        RenderOptions o;
        std::string error;
        EXPECT_EQ(parseRenderOptions(args, o, error), c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    RenderOptions o;
    std::string error;
    // Checks one message in full, where the table compares beginnings only. The path is reported
    // as it was given, soft.dat, and not as the in.dat it leads to.
    ASSERT_FALSE(parseRenderOptions({"--output", d.file("soft.dat"), data}, o, error));
    EXPECT_EQ(error, "--output '" + d.file("soft.dat") +
                         "' is the data file; an output never replaces a file the run reads");
}

TEST(RenderOptions, ReadmeTableNamesEveryOptionOfTheParser) {
    std::string readme = testing::TempDir::read(GRIDTINT_SOURCE_DIR "/README.md");
    // The search for the table starts at this heading, so a table with the same header earlier in
    // the README is not picked up.
    std::size_t section = readme.find("## The batch renderer");
    ASSERT_NE(section, std::string::npos);
    std::size_t table = readme.find("\n| option | effect |", section);
    ASSERT_NE(table, std::string::npos);
    // The first column of every row after the header and its rule.
    std::set<std::string> documented;
    // table is the line break in front of the header. The inner find reaches the end of the header
    // line, the outer one the end of the rule below it, and the last + 1 lands on the first row.
    std::size_t row = readme.find('\n', readme.find('\n', table + 1) + 1) + 1;
    // The table ends at the first line that does not begin with a bar.
    while (row < readme.size() && readme[row] == '|') {
        // The bar that opens the row has no space before it within the row, so the first match is
        // the end of the first column.
        std::size_t end = readme.find(" | ", row);
        std::string first = readme.substr(row, end - row);
        // One cell may name several options. For each, the text after the backquote and two dashes
        // is taken up to a space or the closing backquote, so a cell holding `--set X` would give
        // "set".
        for (std::size_t at = first.find("`--"); at != std::string::npos; at = first.find("`--", at + 1))
            documented.insert(first.substr(at + 3, first.find_first_of(" `", at + 3) - at - 3));
        row = readme.find('\n', row) + 1;
    }
    auto names = renderOptionNames();
    // Comparing whole sets fails in both directions: for an option missing from the README and for
    // a documented name that the parser does not have.
    EXPECT_EQ(documented, std::set<std::string>(names.begin(), names.end()));
}

TEST(RenderOutput, MessageLinesAndGridText) {
    // Each line break becomes a backslash and an n, so a message of several lines stays one line
    // of output. An Ok box adds nothing; a yes/no box adds the answer it was given in brackets.
    EXPECT_EQ(messageLine({"a\nb\n\nc", Buttons::Ok, Answer::Ok}), "gridtint: a\\nb\\n\\nc");
    EXPECT_EQ(messageLine({"go?", Buttons::YesNo, Answer::Yes}), "gridtint: go? [yes]");
    EXPECT_EQ(messageLine({"go?", Buttons::YesNo, Answer::No}), "gridtint: go? [no]");

    Grid<double> g;
    // A grid that was never allocated gives empty text, without even a line break.
    EXPECT_EQ(gridText(g), "");
    ASSERT_TRUE(g.allocate(2, 2));
    // 0.1 has no exact binary form. The expected text shows it with 17 significant digits, which
    // is enough to read the same double back; whole values such as -9999 stay short.
    g[0][0] = 0.1;
    g[0][1] = -9999;
    g[1][0] = 1e300;
    g[1][1] = 0;
    EXPECT_EQ(gridText(g), "0.10000000000000001 -9999\n1.0000000000000001e+300 0\n");
}

// Runs the driver on the 3 x 2 grid file with the given options and
// collects its lines.
struct RenderRun {
    // Lives as long as the run object, so a test can still open g.dat from it after the run, as
    // the zoom test does.
    testing::TempDir dir;
    // Lines in the order in which they were reported, errors and normal output apart, without
    // telling how the two were interleaved.
    std::vector<std::string> err, out;
    // The pictures handed to the PNG encoder, kept whole; the fake encoder
    // writes "PNG W x H" as the file's bytes.
    struct Picture {
        int width = 0, height = 0;
        std::vector<Color> pixels;
        // Pixels lie row by row from the top: in a picture 100 wide, (3, 2) is index 203. The cast
        // comes first so that the product is not formed in int. Nothing checks the bounds, so
        // tests make sure of the size first or use points known to lie inside.
        Color at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
    std::vector<Picture> pictures;
    bool encoderFails = false;
    // Holds -1 until runBatchRender has returned.
    int status = -1;

    // The whole run happens in here, so a test looks at the members straight afterwards. args is
    // taken by value because it is extended: the data file goes to the end, the configuration and
    // columnCount=3 to the front, and the test's options stay in between.
    explicit RenderRun(std::vector<std::string> args, const char* data = kGrid, bool failEncoder = false)
        : encoderFails(failEncoder) {
        args.push_back(dir.write("g.dat", data));
        RenderServices io;
        io.errorLine = [this](const std::string& l) { err.push_back(l); };
        io.outputLine = [this](const std::string& l) { out.push_back(l); };
        // The picture is recorded before the result is returned, so a run whose encoder fails has
        // its picture in the list too.
        io.encodePng = [this](const RasterSurface& s, std::string& bytes) {
            Picture p{s.width(), s.height(), {}};
            // Copies the pixels, since the surface is only lent for the call while the tests look
            // at the picture after the run.
            p.pixels.assign(s.pixels(), s.pixels() + static_cast<std::size_t>(s.width()) * s.height());
            pictures.push_back(std::move(p));
            bytes = "PNG " + std::to_string(s.width()) + " x " + std::to_string(s.height());
            return !encoderFails;
        };
        // No configuration file in a fresh folder: say so explicitly.
        args.insert(args.begin(), {"--config", dir.file("none.gcnf"), "--set", "columnCount=3"});
        status = runBatchRender(args, io);
    }
};

const char* kNoConfig = "gridtint: Default configuration\\n(default.gcnf) \\n does not exist";

// The successful path with every kind of output at once, so that one run ties the picture, the
// grid, the map, the state and the point box to the same data.
TEST(BatchRender, RunsEveryStageAndWritesTheOutputs) {
    testing::TempDir out;
    RenderRun r({"--set", "mapWidth=30", "--set", "mapHeight=20", "--state", out.file("s.json"), "--grid",
           out.file("g.txt"), "--map", out.file("m.txt"), "--output", out.file("v.png"), "--click",
           "400,70"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, std::vector<std::string>{kNoConfig});
    ASSERT_EQ(r.out.size(), 6u);  // the point box of map cell (0, 0)
    // The click at (400, 70) hits the left column and the bottom row of a map 20 high that starts
    // at row 51, as 51 + 20 - 1 = 70. Map cells count upward from the bottom, which makes this
    // cell (0, 0).
    EXPECT_EQ(r.out[2], "Mapping point=    0 ,    0");
    ASSERT_EQ(r.pictures.size(), 1u);
    const auto& pic = r.pictures[0];
    // The file must hold exactly the bytes that the encoder returned, with nothing added by the
    // write.
    EXPECT_EQ(testing::TempDir::read(out.file("v.png")), "PNG " + std::to_string(pic.width) + " x " +
                                                             std::to_string(pic.height));
    // The 30 x 20 map at (400, 51): its bottom-left cell holds z 5, its
    // top-right cell z 10, so they differ from each other and from the
    // white around the map.
    const Color low = pic.at(400, 70), high = pic.at(429, 51);
    EXPECT_NE(low, high);
    EXPECT_NE(low, kWhite);
    EXPECT_NE(high, kWhite);
    // One line for each y, lowest first: y = 0 gives 5 6 7 and y = 1 gives 8 9 10.
    EXPECT_EQ(testing::TempDir::read(out.file("g.txt")), "5 6 7\n8 9 10\n");
    std::string map = testing::TempDir::read(out.file("m.txt"));
    // One line for each map row, so 20 for mapHeight=20.
    EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 20);
    std::string json = testing::TempDir::read(out.file("s.json"));
    EXPECT_NE(json.find("\"imageReady\": 1,"), std::string::npos);
    // The color range starts inside the data range: z spans 5 to 10, and 5.5 is a tenth of that
    // span above the minimum.
    EXPECT_NE(json.find("\"colorZmin\": 5.5,"), std::string::npos);
    EXPECT_NE(json.find("\"pickValid\": 1,"), std::string::npos);
}

// The number after "name": in the --state JSON.
double stateNumber(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\": ");
    if (at == std::string::npos) return -12345;
    // The 4 covers the two quotes, the colon and the space around the name. strtod stops at the
    // comma that follows, so "zMin": 6, gives 6.
    return std::strtod(json.c_str() + at + name.size() + 4, nullptr);
}

// Runs twice with contourCount as the only difference, then compares the pictures pixel by pixel.
// Whatever differs must have been drawn by the contours.
TEST(BatchRender, ContoursAreSetByNameAndDrawnOverTheMapOnly) {
    std::vector<RenderRun::Picture> pictures;
    for (const char* count : {"0", "3"}) {
        SCOPED_TRACE(count);
        testing::TempDir out;
        RenderRun r({"--set", "mapWidth=60", "--set", "mapHeight=40", "--set", std::string("contourCount=") + count,
                     "--set", "contourColor=0x0000FF", "--state", out.file("s.json"), "--output", out.file("v.png")});
        // Leaving the test on failure also protects the code after the loop, which counts on both
        // pictures being there.
        ASSERT_EQ(r.status, kExitOk) << ::testing::PrintToString(r.err);
        const std::string json = testing::TempDir::read(out.file("s.json"));
        EXPECT_EQ(stateNumber(json, "contourCount"), std::atoi(count));
        // 0x0000FF is stored as 255 and painted as rgbColor(255, 0, 0): red is the low byte of a
        // color number.
        EXPECT_EQ(stateNumber(json, "contourColor"), 255);
        ASSERT_EQ(r.pictures.size(), 1u);
        pictures.push_back(r.pictures[0]);
    }
    const auto& plain = pictures[0];
    const auto& lines = pictures[1];
    // The loop reads both pictures at the same coordinates, so the sizes have to agree first.
    ASSERT_EQ(plain.width, lines.width);
    ASSERT_EQ(plain.height, lines.height);
    int changed = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            if (plain.at(x, y) == lines.at(x, y)) continue;
            ++changed;
            // Lines in red, or a label's white cell and black glyphs.
            const Color c = lines.at(x, y);
            EXPECT_TRUE(c == rgbColor(255, 0, 0) || c == kWhite || c == kBlack) << x << ", " << y;
            // The 60 x 40 map covers columns 400 to 459 and rows 51 to 90. The strict bounds also
            // leave out its left column and its bottom row, which the contours must not touch.
            EXPECT_TRUE(x > 400 && x < 460 && y > 50 && y < 90) << x << ", " << y;
        }
    // Without this the loop would pass when nothing was drawn at all, because it checks only
    // pixels that differ.
    EXPECT_GT(changed, 30);
}

TEST(BatchRender, MissingValuesArePaintedInTheNoDataColorAndPrintedAsNan) {
    // Each case puts token in place of the first z value. noDataColor is given in decimal or hex
    // with red in the low byte: 0xFF00 is green, 255 is red and 16777215 is white. painted is
    // compared only in the cases without repair, where the cell stays missing.
    struct Case {
        const char* token;
        const char* useRepair;
        const char* noDataColor;
        Color painted;
    };
    const Case cases[] = {
        {"nan", "0", "16777215", kWhite}, {"NaN", "1", "16777215", kWhite},
        {"inf", "0", "0xFF00", rgbColor(0, 255, 0)}, {"-inf", "1", "255", rgbColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token + std::string(" useRepair ") + c.useRepair);
        testing::TempDir out;
        const std::string data = std::string("x y z\n0 0 ") + c.token + "\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";
        RenderRun r({"--set", "mapWidth=30", "--set", "mapHeight=20", "--set", std::string("noDataColor=") + c.noDataColor,
                     "--edit", std::string("useRepair=") + c.useRepair, "--state", out.file("s.json"), "--grid",
                     out.file("g.txt"), "--map", out.file("m.txt"), "--click", "400,70", "--output", out.file("v.png")},
                    data.c_str());
        EXPECT_EQ(r.status, kExitOk) << ::testing::PrintToString(r.err);
        const std::string json = testing::TempDir::read(out.file("s.json"));
        // The value 5 was the one replaced, so the smallest remaining z is 6: a missing value
        // takes no part in the limits.
        EXPECT_EQ(stateNumber(json, "zMin"), 6);
        EXPECT_EQ(stateNumber(json, "zMax"), 10);
        EXPECT_TRUE(std::isfinite(stateNumber(json, "colorZmin"))) << json;
        EXPECT_TRUE(std::isfinite(stateNumber(json, "colorZmax"))) << json;
        // The record still counts as data though its value is missing; a count of 5 would no
        // longer fit the 3 x 2 grid.
        EXPECT_EQ(stateNumber(json, "dataCount"), 6);
        const std::string grid = testing::TempDir::read(out.file("g.txt"));
        const std::string map = testing::TempDir::read(out.file("m.txt"));
        ASSERT_EQ(r.pictures.size(), 1u);
        ASSERT_EQ(r.out.size(), 6u);
        if (std::string(c.useRepair) == "0") {
            // The missing value stays missing, in the grid, the map, the
            // picture and the point box of map cell (0, 0).
            EXPECT_EQ(grid, "nan 6 7\n8 9 10\n");
            // The map text begins with the corner that belongs to the first grid value, so the
            // missing value must be its very first entry.
            EXPECT_EQ(map.rfind("nan ", 0), 0u) << map;
            EXPECT_EQ(r.pictures[0].at(401, 69), c.painted);  // map cell (1, 1), inside the frame
            EXPECT_EQ(r.out[5], "z value = no data");
        } else {
            // Binned, the record was not placed and its cell was repaired.
            EXPECT_EQ(grid.find("nan"), std::string::npos) << grid;
            EXPECT_EQ(map.find("nan"), std::string::npos);
            EXPECT_EQ(r.out[5].rfind("z value =", 0), 0u);
            EXPECT_NE(r.out[5], "z value = no data");
        }
    }
}

// Two runs share the same records and differ only in the header. If part of a long header were
// read as data, the grid files would differ.
TEST(BatchRender, AHeaderLineOfAnyLengthIsSkippedWhole) {
    testing::TempDir out;
    // Drops the six characters of "x y z" and its line break.
    const std::string body = std::string(kGrid).substr(6);
    RenderRun shortHeader({"--grid", out.file("short.txt")}, kGrid);
    ASSERT_EQ(shortHeader.status, kExitOk);
    const std::string data = std::string(1500, 'h') + "\n" + body;
    RenderRun longHeader({"--grid", out.file("long.txt")}, data.c_str());
    EXPECT_EQ(longHeader.status, kExitOk);
    EXPECT_EQ(longHeader.err, shortHeader.err);  // no preview message
    EXPECT_EQ(testing::TempDir::read(out.file("long.txt")), testing::TempDir::read(out.file("short.txt")));
}

// Points off any regular grid are binned into 50 x 25 nodes, and the position reported for a click
// must fall close to the place that was clicked.
TEST(BatchRender, ScatteredPointsReportPositionsInTheirCells) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> xs(0, 10), ys(0, 5);
    std::string data = "x y z\n";
    for (int k = 0; k < 3000; ++k) {
        char line[96];
        // The order in which the three arguments draw from rng is not fixed by the language, so
        // the points can differ between compilers. That is why the expectations below use the
        // limits from the state file and no constants. A line takes at most 30 characters, as no
        // number is longer than 10.000000.
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", xs(rng), ys(rng), xs(rng));
        data += line;
    }
    // The map spans 400..911 x 51..562; the click is in its middle.
    testing::TempDir out;
    RenderRun r({"--edit", "useRepair=1", "--edit", "gridNx=50", "--edit", "gridNy=25", "--click", "656,306",
                 "--state", out.file("s.json")},
                data.c_str());
    ASSERT_EQ(r.status, kExitOk) << ::testing::PrintToString(r.err);
    ASSERT_EQ(r.out.size(), 6u);
    double x = 0, y = 0;
    // A result of 2 means that both numbers were read; the spaces in the pattern match padding of
    // any width.
    ASSERT_EQ(std::sscanf(r.out[4].c_str(), "Data point  x=%lf , y=%lf", &x, &y), 2) << r.out[4];
    const std::string json = testing::TempDir::read(out.file("s.json"));
    const double xMin = stateNumber(json, "xMin"), xMax = stateNumber(json, "xMax");
    const double yMin = stateNumber(json, "yMin"), yMax = stateNumber(json, "yMax");
    EXPECT_GE(x, xMin);
    EXPECT_LE(x, xMax);
    EXPECT_GE(y, yMin);
    EXPECT_LE(y, yMax);
    // Map cell (256, 256) of 512 x 512.
    EXPECT_LE(std::fabs(x - (xMin + (xMax - xMin) * 256 / 512)), (xMax - xMin) / 50);
    // Each tolerance is about one cell. With y spanning nearly 0 to 5, the point may lie about 0.2
    // from the middle.
    EXPECT_LE(std::fabs(y - (yMin + (yMax - yMin) * 256 / 512)), (yMax - yMin) / 25);
    EXPECT_DOUBLE_EQ(stateNumber(json, "dx"), (xMax - xMin) / 49);  // 50 nodes, the end ones on the bounds
}

// Values reach the state as the text of a box, so even a field that was not edited comes back as
// the double nearest to the digits shown.
TEST(BatchRender, EditsGoThroughTheDataDialogsBoxes) {
    testing::TempDir out;
    // The survey's step 0.8 - 0.7 is 0.10000000000000009; the dialog shows
    // it as 0.1 and reads back the double nearest to 0.1.
    RenderRun r({"--edit", "colorZmax=0.5", "--edit", "repairMode=2", "--state", out.file("s.json")},
                "x y z\n0.7 0 1\n0.8 0 2\n0.9 0 3\n0.7 1 4\n0.8 1 5\n0.9 1 6\n");
    ASSERT_EQ(r.status, kExitOk);
    std::string json = testing::TempDir::read(out.file("s.json"));
    // 0.10000000000000001 is how the double nearest to 0.1 prints with 17 digits. The raw
    // difference would print as 0.10000000000000009 and fail here.
    EXPECT_NE(json.find("\"dx\": 0.10000000000000001,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"xMax\": 0.90000000000000002,"), std::string::npos);
    // Typing into the color range turned the automatic range off.
    EXPECT_NE(json.find("\"autoColorRange\": 0,"), std::string::npos);
    EXPECT_NE(json.find("\"colorZmax\": 0.5,"), std::string::npos);
    // Mode 2 appears in the state under the name of the repair function and not as a number.
    EXPECT_NE(json.find("\"repairFn\": \"fillRandom\","), std::string::npos);
}

// Each case stops at a different point, and all must end alike: the failure status, the reason as
// the last error line and no state file.
TEST(BatchRender, FailedStagesEndTheRunWithTheirMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* data;
        // The whole last line, sizes included. For the map far down, 922 is 400 + 512 + 10 and
        // 1000523 is 1000000 + 512 + 11. For the wide one, 3000610 is 400 + 3000200 + 10 and 231
        // is 51 + 170 + 10. A side of exactly 16384 is still within the bound, so 16385 is the
        // smallest size refused.
        std::string lastLine;
    } cases[] = {
        // Seven records of a three-wide grid: 3 x 2 does not match 7.
        {{"--answer", "no"}, "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n0 2 11\n",
         "gridtint: Grid Size is not compatible with number of data\\n\\n- Continue using repair process? [no]"},
        {{"--edit", "dx=none"}, kGrid, "gridtint: Enter a number."},
        {{"--edit", "repairLoops=101"}, kGrid, "gridtint: Enter an integer between 0 and 100."},
        // The preview's message does not end the run; the survey's does.
        {{}, "x y z\n0 0 5",
         "gridtint: No grid found in the data file:\\nno record differs from the first one in both x and y"},
        {{"--palette", "/nonexistent/p.pal"}, kGrid, "gridtint: Pallete File does not exist"},
        {{"--set", "mapWidth=-1"}, kGrid, "gridtint: Error : no memory for mapping"},
        // A map placed far down would need a default view of gigabytes.
        {{"--set", "mapTop=1000000"}, kGrid,
         "gridtint-render: the view would need at least 922 x 1000523 pixels, more than 16384 a side; give "
         "--canvas to paint a part of it"},
        // Refused before a map of gigabytes is built: no survey message.
        {{"--set", "mapWidth=3000200", "--set", "mapHeight=170"}, kGrid,
         "gridtint-render: the view would need at least 3000610 x 231 pixels, more than 16384 a side; give "
         "--canvas to paint a part of it"},
        // A map far up and left fits a small default view, but it is built
        // whole: its own size is refused before the survey.
        {{"--set", "mapWidth=23000", "--set", "mapHeight=23000", "--set", "mapLeft=-22500", "--set",
          "mapTop=-22500"},
         kGrid, "gridtint-render: the map would be 23000 x 23000 pixels, more than 16384 a side"},
        {{"--set", "mapWidth=10", "--set", "mapHeight=16385", "--canvas", "100x100"}, kGrid,
         "gridtint-render: the map would be 10 x 16385 pixels, more than 16384 a side"},
        // Labels wider than the bound are found only once painted.
        {{"--set", "hLabelShiftX=-20000"}, kGrid,
         "gridtint-render: the view would need 20954 x 603 pixels, more than 16384 a side; give --canvas to "
         "paint a part of it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLine);
        testing::TempDir out;
        auto args = c.args;
        // Asks for a state file in every case, so that its absence afterwards says something.
        args.insert(args.end(), {"--state", out.file("s.json")});
        RenderRun r(args, c.data);
        EXPECT_EQ(r.status, kExitFailed);
        ASSERT_FALSE(r.err.empty());
        // Only the last line is compared, since earlier ones, such as the note about the missing
        // configuration, may stand before it.
        EXPECT_EQ(r.err.back(), c.lastLine);
        EXPECT_FALSE(std::filesystem::exists(out.file("s.json")));
    }
}

TEST(BatchRender, GoesOnAfterThePreviewsMessageAsTheWindowDoes) {
    // A second line that the end of the file cuts short: here every record
    // on it, which the survey reads as any other.
    std::string data = "x y z\n0 0 5 1 0 6 2 0 7 0 1 8 1 1 9 2 1 10 ";
    testing::TempDir out;
    RenderRun r({"--output", out.file("v.png")}, data.c_str());
    EXPECT_EQ(r.status, kExitOk);
    // The preview's message must be the last one: the stages after it have nothing to report.
    EXPECT_EQ(r.err.back(), "gridtint: File Error - (2nd line)") << ::testing::PrintToString(r.err);
    EXPECT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(testing::TempDir::read(out.file("v.png")).rfind("PNG ", 0), 0u);
}

TEST(BatchRender, AGivenCanvasPaintsAPartOfAFarMap) {
    testing::TempDir out;
    // The map lies a million rows down; the top-left 100 x 100 shows only
    // the background, and the map is painted where the canvas reaches it.
    RenderRun r({"--set", "mapTop=1000000", "--canvas", "100x100", "--output", out.file("v.png")});
    EXPECT_EQ(r.status, kExitOk);
    ASSERT_EQ(r.pictures.size(), 1u);
    const auto& pic = r.pictures[0];
    ASSERT_EQ(pic.width, 100);
    ASSERT_EQ(pic.height, 100);
    // Counts every pixel, so a single one that is not background fails the test.
    EXPECT_EQ(std::count(pic.pixels.begin(), pic.pixels.end(), kWhite), 100 * 100);

    // The map starts at column -500 and is 600 wide, so it ends at column 99, well past the 30 x
    // 30 canvas; the rows work out alike.
    RenderRun up({"--set", "mapTop=-500", "--set", "mapLeft=-500", "--set", "mapWidth=600", "--set",
                  "mapHeight=600", "--canvas", "30x30", "--output", out.file("w.png")});
    EXPECT_EQ(up.status, kExitOk);
    ASSERT_EQ(up.pictures.size(), 1u);
    // A map reaching in from far above and left covers the canvas.
    EXPECT_EQ(std::count(up.pictures[0].pixels.begin(), up.pictures[0].pixels.end(), kWhite), 0);
}

// Each output that cannot be written ends the run with exit status 1 and
// its path named, and leaves every output file as it was.
TEST(BatchRender, OutputsAreReplacedAllOrNone) {
    // Four ways for a write to fail, each starting from the same set of old files. The picture is
    // the output that fails in the first three; on the full disk it is the state file.
    testing::TempDir out;
    const std::string folder = out.file("outputs");
    std::filesystem::create_directory(folder);
    ::chmod(out.path().c_str(), 0755);
    const std::vector<std::string> names = {"s.json", "g.txt", "m.txt", "v.png"};
    // Also passed to runWithFullDisk as its preparing step, hence the returned 0, the same code
    // that stands for success in the other callbacks.
    auto writeOld = [&] {
        for (const auto& n : names) out.write("outputs/" + n, "old " + n);
        return 0;
    };
    // 0 when the run failed naming `failing` and every old file is intact.
    auto check = [&](const RenderRun& r, const std::string& failing) {
        if (r.status != kExitFailed) return 1;
        if (r.err.empty() || r.err.back() != "gridtint-render: cannot write " + failing) return 2;
        for (const auto& n : names)
            if (testing::TempDir::read(folder + "/" + n) != "old " + n) return 3;
        // Exactly the four old files may be there; a temporary file left behind by a failed write
        // would make it five.
        if (std::distance(std::filesystem::directory_iterator(folder), {}) != 4) return 4;
        return 0;
    };
    // --force: the old files are root's when another user runs the child,
    // and it is the write's own failure that is looked at here.
    auto args = [&](const std::string& png) {
        return std::vector<std::string>{"--force", "--state", folder + "/s.json", "--grid", folder + "/g.txt",
                                        "--map", folder + "/m.txt", "--output", png};
    };
    const char* codes = "1: success reported, 2: wrong message, 3: an old file changed, 4: a file added";

    // Written once for the first three cases. They can share the files because each one checks
    // that nothing changed.
    writeOld();
    {
        SCOPED_TRACE("picture into a missing folder");
        // The other three outputs could be written, so this shows that one bad path holds back the
        // good ones too.
        RenderRun r(args(out.file("missing/v.png")));
        EXPECT_EQ(check(r, out.file("missing/v.png")), 0) << codes;
    }
    {
        SCOPED_TRACE("picture that cannot be encoded");
        RenderRun r(args(folder + "/v.png"), kGrid, true);
        EXPECT_EQ(check(r, folder + "/v.png"), 0) << codes;
    }
    {
        SCOPED_TRACE("picture into a read-only folder");
        const std::string roFolder = out.file("ro");
        std::filesystem::create_directory(roFolder);
        ::chmod(folder.c_str(), 0777);  // the other outputs can be written, whoever runs the child
        // The child's status is the code from check, so 0 means here what it means in the cases
        // above.
        int status = testing::runWithReadOnlyFolder(roFolder, [&] {
            RenderRun r(args(roFolder + "/v.png"));
            return check(r, roFolder + "/v.png");
        });
        EXPECT_EQ(status, 0) << codes;
    }
    {
        SCOPED_TRACE("every output on a full disk");
        int status = testing::runWithFullDisk(folder, writeOld, [&] {
            RenderRun r(args(folder + "/v.png"));
            // With every output in the full folder, the first one, s.json, is the one named. The
            // entries of the folder are not counted here, so codes 2 and 4 do not occur.
            if (r.status != kExitFailed || r.err.empty() ||
                r.err.back() != "gridtint-render: cannot write " + folder + "/s.json")
                return 1;
            for (const auto& n : names)
                if (testing::TempDir::read(folder + "/" + n) != "old " + n) return 3;
            return 0;
        });
        // Comes after the other cases on purpose: skipping leaves the test at once, but failures
        // already recorded still count.
        if (status == testing::kRestrictionUnavailable)
            GTEST_SKIP() << "full-disk case not run: mounting a tmpfs needs root";
        EXPECT_EQ(status, 0) << codes;
    }
}

TEST(BatchRender, EmptyPaletteIsRefusedAsTheDialogsOkRefusesIt) {
    testing::TempDir pal;
    // The file exists but holds no colors, so the message differs from the one for a palette file
    // that is missing.
    RenderRun r({"--palette", pal.write("empty.pal", "")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err.back(), "gridtint: You should load palette file or change display mode");
}

TEST(BatchRender, HelpAndUsageStatuses) {
    RenderServices io;
    std::vector<std::string> out, err;
    io.outputLine = [&](const std::string& l) { out.push_back(l); };
    io.errorLine = [&](const std::string& l) { err.push_back(l); };
    // No data file is given: help ends the run successfully before one is asked for, and it goes
    // to the output, not to the errors.
    EXPECT_EQ(runBatchRender({"--help"}, io), kExitOk);
    EXPECT_GT(out.size(), 40u);
    EXPECT_EQ(out[0], "NAME");
    EXPECT_TRUE(err.empty());
    out.clear();
    // No data file is needed, and the option wins wherever it stands.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 std::vector<std::string>{"--set", "mapWidth=9", "--version", "a.dat"}}) {
        out.clear();
        EXPECT_EQ(runBatchRender(args, io), kExitOk);
        EXPECT_EQ(out, std::vector<std::string>{"gridtint-render " GRIDTINT_PROJECT_VERSION});
    }
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(runBatchRender({"--version=2"}, io), kExitUsage);
    // A usage error takes two lines. The first gives the parser's reason behind the program name;
    // of the second, only its presence is checked.
    ASSERT_EQ(err.size(), 2u);
    EXPECT_EQ(err[0], "gridtint-render: option '--version' takes no value");
    // Emptied so that the count of two below belongs to the next call alone.
    err.clear();
    EXPECT_EQ(runBatchRender({"--set", "zoom=2", "a.dat"}, io), kExitUsage);
    ASSERT_EQ(err.size(), 2u);
    EXPECT_EQ(err[0], "gridtint-render: unknown field 'zoom' in --set");
}

// The lists a shell's completion offers after --set and --edit: every name
// listed is one the option takes, and every field it takes is listed.
TEST(BatchRender, FieldListsNameWhatTheOptionsTake) {
    RenderServices io;
    std::vector<std::string> out, err;
    io.outputLine = [&](const std::string& l) { out.push_back(l); };
    io.errorLine = [&](const std::string& l) { err.push_back(l); };
    // Name and description are parted by two spaces. Without them find returns npos and the whole
    // line is kept, which the size comparison below then reports as a missing description.
    auto nameOf = [](const std::string& line) { return line.substr(0, line.find("  ")); };

    ASSERT_EQ(runBatchRender({"--set", "help"}, io), kExitOk);
    std::set<std::string> listed;
    for (const std::string& line : out) {
        const std::string name = nameOf(line);
        EXPECT_NE(line.size(), name.size()) << "no description: " << line;
        const StateField* f = findStateField(name);
        ASSERT_NE(f, nullptr) << line;
        EXPECT_TRUE(f->settable) << line;
        listed.insert(name);
    }
    // The other direction: the loop above shows that what is listed can be set, this one that what
    // can be set is listed.
    for (const StateField& f : stateFields()) {
        if (f.settable) {
            EXPECT_TRUE(listed.count(f.name)) << f.name << " is not listed";
        }
    }

    out.clear();
    ASSERT_EQ(runBatchRender({"--edit", "help"}, io), kExitOk);
    ASSERT_FALSE(out.empty());
    std::set<std::string> boxes;
    for (const std::string& line : out) {
        const std::string name = nameOf(line);
        // insert returns false in second for a name already in the set, which is how a repeated
        // line is noticed.
        EXPECT_TRUE(boxes.insert(name).second) << name << " is listed twice";
        RenderOptions o;
        std::string error;
        // 0 is a value that every listed box has to accept, whether it takes a number, a yes/no
        // choice or a mode. Only parsing is tested, so a.dat is not opened.
        EXPECT_TRUE(parseRenderOptions({"--edit", name + "=0", "a.dat"}, o, error)) << name << ": " << error;
    }
    // A few names that must be in the list, so that a list cut short does not pass just because
    // its remaining lines parse.
    EXPECT_TRUE(boxes.count("colorZmin") && boxes.count("useRepair") && boxes.count("repairMode"));
    EXPECT_TRUE(err.empty());
    // "help" is no field: with an '=' it is the unknown field it always was.
    EXPECT_EQ(runBatchRender({"--set", "help=1", "a.dat"}, io), kExitUsage);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "gridtint-render: unknown field 'help' in --set");
}

// Makes the same picture twice, once by options and once by the calls the window makes, and allows
// no difference in any pixel.
TEST(BatchRender, AViewIsThePictureTheWindowExportsAfterZooming) {
    std::string grid = "x y z\n";
    // A 41 x 21 grid whose values repeat in no simple stripes: c * r is formed first, so column 5
    // in row 4 gives 20 % 17 = 3. A view shifted by even a little would then look different.
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 41; ++c)
            grid += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(c * r % 17) + "\n";
    testing::TempDir out;
    // The four numbers of --view are x1, x2, y1 and y2, the order in which showWindow takes them
    // below.
    RenderRun r({"--set", "mapWidth=300", "--set", "mapHeight=200", "--view", "3.5,12,2,9.75", "--canvas",
                 "900x400", "--click", "450,120", "--output", out.file("v.png")},
                grid.c_str());
    ASSERT_EQ(r.status, kExitOk);
    ASSERT_EQ(r.pictures.size(), 1u);

    // The window's chain: open, zoom to the same rectangle, click, paint.
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    // The same missing configuration file as in the run, so both sides start from the same
    // defaults.
    s->configFileName = r.dir.file("none.gcnf");
    startUp(*s, ui);
    // Repeats by hand what the run got from --set, including the columnCount=3 that RenderRun
    // adds. A setting changed on one side only would break the comparison.
    s->columnCount = 3;
    s->mapWidth = 300;
    s->mapHeight = 200;
    OpenOptions open;
    // The run's own data file, still there because r keeps its folder until the test ends.
    open.path = r.dir.file("g.dat");
    ASSERT_TRUE(openDataFile(*s, ui, open));
    ASSERT_TRUE(showWindow(*s, ui, {3.5, 12, 2, 9.75}));
    EXPECT_EQ(s->viewX1, 3.5);
    EXPECT_EQ(s->viewY2, 9.75);
    // The click comes after the zoom and before the painting, as in the run. It is turned into a
    // map position through the view in force at that moment.
    onLButtonDown(*s, ui, 450, 120);
    const RasterSurface view = paintPicture(*s, 900, 400, nullptr);
    // The size is the one given to --canvas. This form of std::equal takes its length from the
    // first range alone, so the run's picture must hold at least 900 * 400 pixels.
    EXPECT_TRUE(std::equal(view.pixels(), view.pixels() + 900 * 400, r.pictures[0].pixels.begin()));
}

}  // namespace
}  // namespace gridtint
