// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/profile_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "display/profile.h"
#include "platform/headless_ui.h"
#include "shell/batch_render.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"
#include "state/state_fields.h"
#include "shell/view_nav.h"
#include "state/config.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A 41 x 21 grid, x from 0 to 40, y from 0 to 20, z = x, with one missing
// value at (20, 10).
std::string slopeGrid() {
    // The header line comes first, then 21 rows of 41 records with x changing fastest. Both loops
    // include their upper bound, which is what puts nodes at x = 40 and y = 20.
    std::string text = "x y z\n";
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c <= 40; ++c)
            text += std::to_string(c) + " " + std::to_string(r) + " " +
                    (c == 20 && r == 10 ? std::string("nan") : std::to_string(c)) + "\n";
    return text;
}

// One batch render, run to its end by the constructor; a test then reads status, err and the files
// in dir. The object has to stay in scope while files below its dir are still used.
struct ProfileRun {
    testing::TempDir dir;
    std::vector<std::string> err;
    int status = -1;
    explicit ProfileRun(std::vector<std::string> args) {
        // The fixed options go in front of the test's own, and the data file is added last. The
        // file none.gcnf is never written here. The 300 x 150 map is what the sample counts and
        // pixel positions in the tests below rest on.
        args.insert(args.begin(), {"--config", dir.file("none.gcnf"), "--set", "columnCount=3", "--set",
                                   "mapWidth=300", "--set", "mapHeight=150"});
        args.push_back(dir.write("g.dat", slopeGrid()));
        RenderServices io;
        // The callback holds this object's address, which is sound because io lives no longer than
        // the constructor.
        io.errorLine = [this](const std::string& l) { err.push_back(l); };
        io.outputLine = [](const std::string&) {};
        io.encodePng = [](const RasterSurface&, std::string& bytes) {
            bytes = "PNG";
            return true;
        };
        status = runBatchRender(args, io);
    }
};

// Splits at line ends and commas only, without any quoting. The final newline adds no row, but an
// empty field at the end of a line would be dropped, so callers check the row length before they
// index it.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        rows.emplace_back();
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) rows.back().push_back(f);
    }
    return rows;
}

TEST(ProfileCsv, HeaderThenOneRoundTrippingRowPerSample) {
    Profile p;
    // The values are picked for their text: 0.1 and 1/3 need all 17 significant digits, 1e-300
    // needs an exponent, NAN stands for a missing value and -0.0 has to keep its sign. Numbers
    // that are exact in fewer digits, such as 1.5, are written short.
    p.samples = {{0, 0.1, -2, 5}, {1.5, 1e-300, 2.5, NAN}, {3, 1.0 / 3, 7, -0.0}};
    EXPECT_EQ(profileCsv(p),
              "distance,x,y,z\n"
              "0,0.10000000000000001,-2,5\n"
              "1.5,1e-300,2.5,nan\n"
              "3,0.33333333333333331,7,-0\n");
    // Reading the printed text back gives the very same double, which is the round trip the test
    // is named for.
    EXPECT_EQ(std::strtod("0.33333333333333331", nullptr), 1.0 / 3);
    EXPECT_EQ(profileCsv(Profile{}), "distance,x,y,z\n");
}

TEST(RenderProfile, OptionsAreCheckedBeforeAnythingRuns) {
    testing::TempDir d;
    // This file really exists, because one case below names it as the profile's output too and has
    // to be refused.
    const std::string data = d.write("in.dat", "x y z\n0 0 1\n");
    struct Case {
        std::vector<std::string> args;  // in.dat is added
        const char* error;              // start of the reason; null: parses
    } cases[] = {
        {{"--profile", "0,0,10,5:" + d.file("p.csv")}, nullptr},
        {{"--profile=-1.5,2e1,3,4:" + d.file("a:b.csv")}, nullptr},
        {{"--profile", "1,2,3:p.csv"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,2,3,4"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,2,3,4,5:p.csv"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,two,3,4:p.csv"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,nan,3,4:p.csv"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", " 1,2,3,4:p.csv"}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,2,3,4:"}, "--profile needs a file name"},
        {{"--profile="}, "--profile needs X1,Y1,X2,Y2:FILE"},
        {{"--profile", "1,2,3,4:" + data}, "--profile '"},
        {{"--profile", "1,2,3,4:" + d.file("x"), "--map", d.file("x")}, "--map and --profile name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto args = c.args;
        args.push_back(data);
        RenderOptions o;
        std::string error;
        EXPECT_EQ(parseRenderOptions(args, o, error), c.error == nullptr) << error;
        if (c.error) {
            // With position 0, rfind can match only at the very start, so this tests for a prefix
            // and leaves the rest of the message free.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    RenderOptions o;
    std::string error;
    // The first colon ends the coordinates and all that follows is the file name, so "a:b.csv"
    // keeps its own colon. 2e1 shows that exponents are read: it arrives as 20.
    ASSERT_TRUE(parseRenderOptions({"--profile=-1.5,2e1,3,4:a:b.csv", data}, o, error));
    EXPECT_EQ(o.profileLine[0], -1.5);
    EXPECT_EQ(o.profileLine[1], 20);
    EXPECT_EQ(o.profileFile, "a:b.csv");
}

// The window's chain on the same file, view and map size: open, zoom, then
// the line drawn between two client pixels.
std::string windowProfileCsv(const ProfileRun& r, const DataWindow* view, int sx0, int sy0, int sx1, int sy1,
                             double (&ends)[4]) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    s->configFileName = r.dir.file("none.gcnf");
    startUp(*s, ui);
    // The same three settings ProfileRun passes with --set; with another map size the samples
    // would fall on other pixels and the two texts could not agree.
    s->columnCount = 3;
    s->mapWidth = 300;
    s->mapHeight = 150;
    OpenOptions open;
    open.path = r.dir.file("g.dat");
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this function
    // has to return a string.
    EXPECT_TRUE(openDataFile(*s, ui, open));
    if (view) {
        EXPECT_TRUE(showWindow(*s, ui, *view));
    }
    Profile p;
    std::string why;
    EXPECT_TRUE(profileOnScreen(*s, sx0, sy0, sx1, sy1, p, why)) << why;
    // front() and back() need at least one sample. On this way out ends keeps what the caller put
    // in it.
    if (p.samples.empty()) return {};
    ends[0] = p.samples.front().x;
    ends[1] = p.samples.front().y;
    ends[2] = p.samples.back().x;
    ends[3] = p.samples.back().y;
    return profileCsv(p);
}

TEST(RenderProfile, WritesTheSamplesTheWindowTakesOnTheSameView) {
    const DataWindow zoom{5.5, 31.25, 2, 17.5};
    struct Case {
        const DataWindow* view;
        int sx0, sy0, sx1, sy1;  // client pixels; the map lies at (400, 50)
    } cases[] = {
        {nullptr, 410, 190, 690, 60},
        {nullptr, 400, 200, 699, 51},
        {&zoom, 420, 120, 650, 120},
        {&zoom, 600, 60, 450, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.view ? "zoomed " : "") << c.sx0 << "," << c.sy0);
        // A first run gives the folder and the data file the window opens.
        ProfileRun first({});
        ASSERT_EQ(first.status, kExitOk);
        double ends[4] = {};
        // The window goes first, because the batch run is given the ends of the line the window
        // really sampled, not the pixels it was drawn between.
        const std::string window = windowProfileCsv(first, c.view, c.sx0, c.sy0, c.sx1, c.sy1, ends);
        std::string line;
        // Seventeen significant digits carry each double through the command line unchanged. A
        // shorter form could move the ends slightly and make the files differ in their last
        // digits.
        for (double v : ends) line += (line.empty() ? "" : ",") + formatDouble17(v);
        std::vector<std::string> args = {"--profile", line + ":" + first.dir.file("p.csv")};
        if (c.view)
            args.insert(args.end(), {"--view", formatDouble17(zoom.x1) + "," + formatDouble17(zoom.x2) + "," +
                                                   formatDouble17(zoom.y1) + "," + formatDouble17(zoom.y2)});
        // This run has its own folder and its own copy of the same grid, but writes p.csv into the
        // first run's folder, which is where it is read back below.
        ProfileRun r(args);
        ASSERT_EQ(r.status, kExitOk) << ::testing::PrintToString(r.err);
        // The whole text is compared, so distances, positions and values must agree to the last
        // digit.
        EXPECT_EQ(testing::TempDir::read(first.dir.file("p.csv")), window);
    }
}

// Along y = 10 from x = 0 to 40 on the 300 pixel wide map: sample k lies on
// map column k (the far edge on the last column), whose nearest node is
// column trunc(40 k / 300 + 0.5) with z equal to it; the node (20, 10) is
// missing.
TEST(RenderProfile, AcrossZEqualsXEachValueIsTheNodeOfItsPixelAndTheHoleIsNan) {
    testing::TempDir out;
    ProfileRun r({"--profile", "0,10,40,10:" + out.file("p.csv"), "--output", out.file("v.png")});
    ASSERT_EQ(r.status, kExitOk) << ::testing::PrintToString(r.err);
    const auto rows = csvRows(testing::TempDir::read(out.file("p.csv")));
    // One header and 301 samples: 300 pixel steps have 301 ends, k = 0 to 300.
    ASSERT_EQ(rows.size(), 302u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"distance", "x", "y", "z"}));
    for (int k = 0; k <= 300; ++k) {
        SCOPED_TRACE(k);
        const auto& row = rows[static_cast<std::size_t>(k) + 1];
        ASSERT_EQ(row.size(), 4u);
        // The line starts at x = 0 and keeps y constant, so distance and x are the same number.
        // Both are computed, hence the small tolerance.
        EXPECT_NEAR(std::strtod(row[0].c_str(), nullptr), 40.0 * k / 300, 1e-12);
        EXPECT_NEAR(std::strtod(row[1].c_str(), nullptr), 40.0 * k / 300, 1e-12);
        EXPECT_EQ(row[2], "10");
        // For k = 146 this is floor(19.47 + 0.5) = 19, for k = 147 floor(19.6 + 0.5) = 20, and for
        // k = 154 floor(20.53 + 0.5) = 21. So the seven samples 147 to 153 fall on the missing
        // node and must read nan.
        const double node = std::floor(40.0 * std::min(k, 299) / 300 + 0.5);
        if (node == 20) {
            EXPECT_EQ(row[3], "nan");
        } else {
            // Exact equality on purpose: the value is the node's own z, and one interpolated
            // between two nodes would fail here.
            EXPECT_EQ(std::strtod(row[3].c_str(), nullptr), node);
        }
    }
}

// A line the map cannot place fails the run after the other stages, and
// nothing is written.
TEST(RenderProfile, ALineThatCannotBeSampledEndsTheRunWithoutOutputs) {
    testing::TempDir out;
    // The map shows 40 units on 300 pixels, 7.5 pixels a unit, so a line of 1e9 units would need
    // about 7.5e9 samples, far beyond the limit.
    ProfileRun r({"--profile", "0,0,1e9,0:" + out.file("p.csv"), "--output", out.file("v.png")});
    EXPECT_EQ(r.status, kExitFailed);
    // The reason has to be the last line reported; lines before it are not looked at.
    EXPECT_EQ(r.err.back(), "gridtint-render: --profile: the line would take more than 1000000 samples (one per "
                            "map pixel along it)");
    EXPECT_FALSE(std::filesystem::exists(out.file("p.csv")));
    EXPECT_FALSE(std::filesystem::exists(out.file("v.png")));
}

TEST(SaveProfile, WritesTheChosenFileAsksBeforeReplacingAndReportsAFailure) {
    testing::TempDir d;
    Profile p;
    p.samples = {{0, 1, 2, 3}, {1, 2, 2, NAN}};
    HeadlessUi ui;
    auto s = std::make_unique<AppState>();
    // The path goes in as the proposed name and comes back as the chosen one, which is why a.csv
    // is expected in it after the call.
    std::string path = d.file("proposed.csv");
    ui.scriptFiles({d.file("a.csv")});
    EXPECT_TRUE(saveProfile(*s, ui, p, path));
    EXPECT_EQ(path, d.file("a.csv"));
    EXPECT_EQ(testing::TempDir::read(path), profileCsv(p));
    EXPECT_EQ(ui.chooserTitles().back(), "Save profile");
    EXPECT_EQ(ui.statusTexts().back(), "Saved " + path);
    // Cancelled, or not replacing: the file stays.
    const std::string old = d.write("old.csv", "old");
    // An empty name from the scripted chooser stands for a cancelled dialog.
    ui.scriptFiles({""});
    EXPECT_FALSE(saveProfile(*s, ui, p, path));
    ui.scriptFiles({old});
    ui.scriptAnswers({Answer::No});
    EXPECT_FALSE(saveProfile(*s, ui, p, path));
    EXPECT_EQ(testing::TempDir::read(old), "old");
    EXPECT_EQ(ui.messages().back().text, old + " already exists.\nDo you want to replace it?");
    // A folder that does not exist: a message, no success.
    const std::string nowhere = d.file("no/such/folder/p.csv");
    ui.scriptFiles({nowhere});
    EXPECT_FALSE(saveProfile(*s, ui, p, path));
    EXPECT_EQ(ui.messages().back().text,
              "The profile could not be saved to\n" + nowhere + "\n\nThe file, if there was one, is unchanged.");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // The data file of the map shown is never replaced.
    s->loadedFileName = d.write("shown.dat", "0 0 1\n");
    // Yes is scripted in case the question about replacing comes up, so the refusal cannot be due
    // to a No. The last message must offer only OK: it informs and leaves no choice.
    ui.scriptFiles({s->loadedFileName});
    ui.scriptAnswers({Answer::Yes});
    EXPECT_FALSE(saveProfile(*s, ui, p, path));
    EXPECT_EQ(testing::TempDir::read(s->loadedFileName), "0 0 1\n");
    EXPECT_EQ(ui.messages().back().buttons, Buttons::Ok);
}

}  // namespace
}  // namespace gridtint
