// SPDX-License-Identifier: GPL-3.0-or-later
// Settings a user can reach from a configuration file or --set, at the ends
// of their ranges and beyond: each run of the renderer ends as the program
// answers such a value, or with a clear message, and never crashes, hangs
// or asks for more memory than a machine has (ctest's timeout stops a
// hang).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/batch_render.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// The 3 x 2 grid of the renderer tests, and one whose x range is 4e-10 wide
// from exactly 1.0 (a power of two), where INT_MAX ticks are a tick per
// 1.9e-19, far below the spacing of the doubles there.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";
// The x values are 2e-10 apart, about a million times the spacing of doubles just above 1
// (2.2e-16), so the three columns stay distinct. Shape, header and field order match kGrid, so
// both grids can be read with the same first configuration line.
const char* kNarrow =
    "x y z\n1 0 1\n1.0000000002 0 2\n1.0000000004 0 3\n1 1 4\n1.0000000002 1 5\n1.0000000004 1 6\n";

// A complete configuration file: the start values with `line` replacing the
// line of the same number (1 to 7).
std::string configWith(int number, const std::string& line) {
    // The first line says three fields per line, x, y and z in fields 1, 2 and 3, and one header
    // line, which fits both grids above. The second starts with map width, height, left and top,
    // the places the map size cases replace.
    std::vector<std::string> lines = {"3 1 2 3 1",  "512 512 400 50 0 0", "10.000000 0.000000",
                                      "255 128 3 0 0 1.000000", "5 5 15 15", "10 15 50 5", "250 30 5 2"};
    // Lines count from 1, so number 5 replaces index 4, the tick line. The index is not checked:
    // number has to stay within 1 to 7.
    lines[static_cast<std::size_t>(number - 1)] = line;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// The cases fill this by position, so the order of the fields is part of the table: a new field in
// the middle shifts the values of each row.
struct Hostile {
    const char* name;
    std::string config;             // empty: no configuration file
    std::vector<std::string> sets;  // --set FIELD=VALUE
    const char* data;
    // The exit status expected; it also decides whether a picture must have been written.
    int status;
    std::string lastLine;  // the last line on standard error; empty: none
};

// The breaks in this message are a backslash and an n, not real line ends, so it arrives and is
// compared as one line. It is the last line of a successful run without a configuration file,
// which also shows that nothing was reported after it.
const std::string kNoConfig = "gridtint: Default configuration\\n(default.gcnf) \\n does not exist";
// Expected for a negative map width or height, whereas a width of 0 still ends in kExitOk.
const std::string kNoMemory = "gridtint: Error : no memory for mapping";
// A message that does not stop the run: the case expecting it also expects kExitOk and a picture.
const std::string kPaletteWanted = "gridtint: pallete file should be loaded";

// Builds the whole refusal, since lines are compared in full. The size is given as text because
// some sides, such as 2147484057, do not fit an int. atLeast is true in the rows where the map's
// own size or place is too large, and false where a label or the scale reaches too far.
std::string tooLarge(const std::string& size, bool atLeast) {
    return "gridtint-render: the view would need " + std::string(atLeast ? "at least " : "") + size +
           " pixels, more than 16384 a side; give --canvas to paint a part of it";
}

TEST(HostileSettings, EndInTheProgramsAnswerOrAClearMessage) {
    // With the map at left 400 and top 50, the map rows expect a view of 400 + width + 10 by 50 +
    // height + 11. A width of 3000200 and a height of 170 give 3000610 x 231; INT_MAX as width
    // gives 2147484057 x 573, so the sum must not be made in an int. Moving the map to left
    // INT_MAX gives 2147483647 + 512 + 10 = 2147484169.
    const Hostile cases[] = {
        // Map sizes and places.
        {"map width INT_MAX", "", {"mapWidth=2147483647"}, kGrid, kExitFailed, tooLarge("2147484057 x 573", true)},
        {"map height INT_MAX", "", {"mapHeight=2147483647"}, kGrid, kExitFailed, tooLarge("922 x 2147483708", true)},
        {"map of gigabytes from a file", configWith(2, "3000200 170 400 50 0 0"), {}, kGrid, kExitFailed,
         tooLarge("3000610 x 231", true)},
        {"map height of a million from a file", configWith(2, "512 1000000 400 50 0 0"), {}, kGrid, kExitFailed,
         tooLarge("922 x 1000061", true)},
        {"map width -1", "", {"mapWidth=-1"}, kGrid, kExitFailed, kNoMemory},
        {"map height INT_MIN", "", {"mapHeight=-2147483648"}, kGrid, kExitFailed, kNoMemory},
        {"map width 0", "", {"mapWidth=0"}, kGrid, kExitOk, kNoConfig},
        {"map placed at INT_MIN", "", {"mapLeft=-2147483648", "mapTop=-2147483648"}, kGrid, kExitOk, kNoConfig},
        {"map placed at INT_MAX", "", {"mapLeft=2147483647"}, kGrid, kExitFailed, tooLarge("2147484169 x 573", true)},
        // Ticks, labels and the scale.
        {"INT_MAX ticks from a power of two", configWith(5, "2147483647 2147483647 15 15"), {}, kNarrow, kExitOk, ""},
        {"INT_MAX ticks", "", {"hTickCount=2147483647", "vTickCount=2147483647"}, kGrid, kExitOk, kNoConfig},
        {"negative ticks", "", {"hTickCount=-2147483648", "vTickCount=-1"}, kGrid, kExitOk, kNoConfig},
        {"tick sizes at the ends", "", {"hTickSize=-2147483648", "vTickSize=2147483647"}, kGrid, kExitOk,
         kNoConfig},
        {"label decimals at the ends", "", {"hLabelDecimals=2147483647", "vLabelDecimals=-2147483648"}, kGrid,
         kExitOk, kNoConfig},
        {"label shifts at the ends", "", {"hLabelShiftX=2147483647", "vLabelShiftY=2147483647"}, kGrid, kExitOk,
         kNoConfig},
        {"labels pushed INT_MAX to the right", "", {"hLabelShiftX=-2147483648"}, kGrid, kExitFailed,
         tooLarge("2147483647 x 603", false)},
        {"label shift off the view", "", {"hLabelShiftX=-20000"}, kGrid, kExitFailed, tooLarge("20954 x 603", false)},
        {"scale length INT_MAX", "", {"scaleLength=2147483647"}, kGrid, kExitFailed,
         tooLarge("1019 x 2147483647", false)},
        {"scale sizes below zero", "", {"scaleLength=-2147483648", "scaleWidth=-1"}, kGrid, kExitOk, kNoConfig},
        {"scale levels at the ends", "", {"scaleLevels=2147483647", "scaleDecimals=-2147483648"}, kGrid, kExitOk,
         kNoConfig},
        {"scale levels below zero", "", {"scaleLevels=-2147483648", "scaleDecimals=2147483647"}, kGrid, kExitOk,
         kNoConfig},
        // Colors.
        {"color levels INT_MAX", "", {"colorLevels=2147483647"}, kGrid, kExitOk, kNoConfig},
        {"color levels INT_MIN", "", {"colorLevels=-2147483648"}, kGrid, kExitOk, kNoConfig},
        {"color levels 0, gray", "", {"colorLevels=0", "displayMode=2"}, kGrid, kExitOk, kNoConfig},
        {"display mode and orders beyond their lists", "",
         {"displayMode=2147483647", "rgbOrder=-2147483648", "rgbSlope=2147483647", "rgbSet=-1"}, kGrid, kExitOk,
         kNoConfig},
        {"display mode below the list", "", {"displayMode=-1", "bwThreshold=2147483647"}, kGrid, kExitOk,
         kNoConfig},
        {"palette mode from a file without a palette", configWith(4, "255 128 0 0 0 1.000000"), {}, kGrid,
         kExitOk, kPaletteWanted},
        {"NaN color range", "", {"autoColorRange=0", "colorZmin=nan", "colorZmax=nan"}, kGrid, kExitOk, kNoConfig},
        {"infinite color range", "", {"autoColorRange=0", "colorZmin=-inf", "colorZmax=inf"}, kGrid, kExitOk,
         kNoConfig},
        {"reversed huge color range", "", {"autoColorRange=0", "colorZmin=1e308", "colorZmax=-1e308"}, kGrid,
         kExitOk, kNoConfig},
        {"NaN and infinite balances", "", {"colorBalance=nan"}, kGrid, kExitOk, kNoConfig},
        {"infinite balance", "", {"colorBalance=inf", "colorLevels=2147483647"}, kGrid, kExitOk, kNoConfig},
        {"balance below zero", "", {"colorBalance=-1e308"}, kGrid, kExitOk, kNoConfig},
        {"NaN balance and range from a file", configWith(3, "nan -inf") + "", {}, kGrid, kExitOk, ""},
        // Contours.
        {"contours INT_MAX", "", {"contourCount=2147483647"}, kGrid, kExitOk, kNoConfig},
        {"contours INT_MIN", "", {"contourCount=-2147483648"}, kGrid, kExitUsage,
         "Try 'gridtint-render --help' for more information."},
        {"contours over a NaN range", "", {"contourCount=5", "autoColorRange=0", "colorZmin=nan"}, kGrid, kExitOk,
         kNoConfig},
        {"contours on every decade of the doubles", "",
         {"contourCount=50", "scaleMode=1", "autoColorRange=0", "colorZmin=1e-308", "colorZmax=1e308"}, kGrid,
         kExitOk, kNoConfig},
        {"contours on a map placed at INT_MIN", "", {"contourCount=50", "mapLeft=-2147483648", "mapTop=-2147483648"},
         kGrid, kExitOk, kNoConfig},
        // The data file layout.
        {"no fields per line", "", {"columnCount=0"}, kGrid, kExitFailed,
         "gridtint: Enter an integer between 3 and 256."},
        {"fields per line INT_MAX", "", {"columnCount=2147483647"}, kGrid, kExitFailed,
         "gridtint: Enter an integer between 3 and 256."},
        {"field number INT_MIN", "", {"xColumn=-2147483648"}, kGrid, kExitFailed,
         "gridtint: Enter an integer between 1 and 256."},
        {"field numbers beyond the fields from a file", configWith(1, "3 1 2 200 1"), {}, kGrid, kExitFailed,
         "gridtint: Field numbers of x, y and z must be 1 to 3 (now 1, 2, 200)"},
        {"fields per line beyond 255 from a file", configWith(1, "2147483647 1 2 3 1"), {}, kGrid, kExitFailed,
         "gridtint: Enter an integer between 3 and 256."},
        {"header lines INT_MAX", "", {"headerLines=2147483647"}, kGrid, kExitFailed,
         "gridtint: File Error while skipping header"},
        {"header lines INT_MIN on a file with a header", "", {"headerLines=-2147483648"}, kGrid, kExitFailed,
         "gridtint: File Error reading data after header"},
        {"repair loops INT_MAX", "", {"repairLoops=2147483647"}, kGrid, kExitFailed,
         "gridtint: Enter an integer between 0 and 100."},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a picture left by an earlier case cannot pass for this
        // one's.
        testing::TempDir dir;
        // Without a configuration text the path names a file that is never written, which is what
        // brings up kNoConfig.
        std::vector<std::string> args = {"--config",
                                         c.config.empty() ? dir.file("none.gcnf") : dir.write("c.gcnf", c.config)};
        // No file gives the field count here, so it is set to the three fields of the grids. It
        // goes in before the case's own settings, so that a case setting columnCount itself has
        // the later word.
        if (c.config.empty()) args.insert(args.end(), {"--set", "columnCount=3"});
        for (const auto& s : c.sets) args.insert(args.end(), {"--set", s});
        args.insert(args.end(), {"--output", dir.file("v.png"), dir.write("g.dat", c.data)});
        std::vector<std::string> err;
        RenderServices io;
        // Lines are kept in the order they are reported, so the last element is the one to compare
        // with lastLine.
        io.errorLine = [&](const std::string& l) { err.push_back(l); };
        io.outputLine = [](const std::string&) {};
        // Stands in for the encoder: the three letters mark that a picture was produced, and a
        // surface without width or height counts as a failure.
        io.encodePng = [](const RasterSurface& s, std::string& bytes) {
            bytes = "PNG";
            return s.width() > 0 && s.height() > 0;
        };
        EXPECT_EQ(runBatchRender(args, io), c.status);
        // back() must not be called on an empty vector, so a silent run is compared as an empty
        // string.
        EXPECT_EQ(err.empty() ? std::string() : err.back(), c.lastLine);
        // A failed run must leave no picture behind, not even a partial one.
        EXPECT_EQ(testing::TempDir::read(dir.file("v.png")), c.status == kExitOk ? "PNG" : "");
    }
}

// A header count below 1 from a configuration file reads a file without
// header from its first record, in the survey and the load alike.
TEST(HostileSettings, NegativeHeaderCountReadsTheFileFromItsStart) {
    testing::TempDir dir;
    // Cuts the six characters of the header, so the text starts with the record 0 0 5.
    std::string body = std::string(kGrid).substr(std::string("x y z\n").size());
    // Zero is the edge, -1 the first value below it, and INT_MIN the one that overflows an int
    // when negated or lowered by one.
    for (const char* header : {"0", "-1", "-2147483648"}) {
        SCOPED_TRACE(header);
        std::vector<std::string> err;
        RenderServices io;
        io.errorLine = [&](const std::string& l) { err.push_back(l); };
        io.outputLine = [](const std::string&) {};
        // The header count is the last value of the first configuration line, so -1 makes it 3 1 2
        // 3 -1. The run asks for the grid as text instead of a picture, so no encoder is set.
        int status = runBatchRender({"--config", dir.write("c.gcnf", configWith(1, std::string("3 1 2 3 ") + header)),
                                     "--grid", dir.file("g.txt"), dir.write("g.dat", body)},
                                    io);
        EXPECT_EQ(status, kExitOk);
        // The configuration file exists this time, so not even kNoConfig may be reported.
        EXPECT_TRUE(err.empty());
        // One text line for each y, with x running across. Had the first record been skipped as a
        // header, the 5 would be missing.
        EXPECT_EQ(testing::TempDir::read(dir.file("g.txt")), "5 6 7\n8 9 10\n");
    }
}

}  // namespace
}  // namespace gridtint
