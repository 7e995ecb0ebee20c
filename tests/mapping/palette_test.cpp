// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/palette.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using Texts = std::vector<std::string>;

// An expected table entry: `value` is compared with paletteValues and `color` with paletteColors
// at the same index.
struct Entry {
    double value;
    // Red sits in the lowest byte and blue in the third, so the channels 0 0 255 give 255 * 65536
    // = 16711680, and 255 255 0 gives 65535.
    Color color;
};

// A palette text with the outcome its load must have. A failing case lists no entries, because a
// failed load has to leave the count at 0.
struct PaletteCase {
    const char* name;
    std::string text;
    StageResult result;
    std::vector<Entry> entries;
    Texts messages;
};

// The form is settled by content, not by line ends. In "0 255\n5 65280\n" the second value is an
// integer, so the four numbers make one record: red 255, green 5, and blue 65280 cut to its low
// byte 0, which is 255 + 5 * 256 = 1535. Values such as 5.0 keep a file in the two-number form.
// There 999 in the color place ends the table, except in the first record, where it is an ordinary
// color.
TEST(LoadPalette, FormsTerminatorAndEndOfFile) {
    const std::vector<PaletteCase> cases = {
        {"four numbers", "0.0 0 0 255\n2.5 0 255 0\n5.0 255 255 0\n", StageResult::Done,
         {{0, 16711680}, {2.5, 65280}, {5, 65535}}, {}},
        {"last record without line end", "0.0 0 0 255\n2.5 0 255 0\n5.0 255 255 0", StageResult::Done,
         {{0, 16711680}, {2.5, 65280}}, {}},
        {"two numbers with terminator", "0.0 16711680\n5.0 65280\n10.0 255\n0 999\nany text\n", StageResult::Done,
         {{0, 16711680}, {5, 65280}, {10, 255}}, {}},
        {"integer second value passes the probe", "0 255\n5 65280\n", StageResult::Done, {{0, 1535}}, {}},
        {"channels keep their low bytes", "1.0 300 -1 0\n", StageResult::Done, {{1, rgbColor(44, 255, 0)}}, {}},
        // Integers beyond the int range count as its ends, 0x7FFFFFFF and
        // -0x80000000, before their low bytes are taken.
        {"channels beyond the int range", "1.0 99999999999 -99999999999 4294967296\n", StageResult::Done,
         {{1, rgbColor(255, 0, 255)}}, {}},
        {"color word beyond the int range", "1.5 99999999999\n2.5 255\n", StageResult::Done,
         {{1.5, 0x7FFFFFFF}, {2.5, 255}}, {}},
        {"first record may be 999", "0.0 999\n5.0 255\n7.5 999\n", StageResult::Done, {{0, 999}, {5, 255}}, {}},
        {"terminator without line end", "0.0 255\n5.0 999", StageResult::Done, {{0, 255}}, {}},
        {"incomplete last record dropped", "0.0 255\n5.0 65280\n7.5", StageResult::Done, {{0, 255}, {5, 65280}}, {}},
        {"line ends carry no meaning", "0.0\n255 1.5 65280 2.5\n255\n", StageResult::Done,
         {{0, 255}, {1.5, 65280}, {2.5, 255}}, {}},
        {"word where a color belongs", "0.0 255\n1.0 abc\n", StageResult::Failed, {}, {"Pallete File format error"}},
        {"stray text in four-number form", "0 0 0 255\nx\n", StageResult::Failed, {}, {"Pallete File format error"}},
        {"failed read after a first 999 is still an error", "0.0 999\nabc\n", StageResult::Failed, {},
         {"Pallete File format error"}},
        {"empty file", "", StageResult::Done, {}, {}},
        {"only white space", " \n\t\n", StageResult::Done, {}, {}},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        gridtint::testing::TempDir dir;
        AppState s;
        HeadlessUi ui;
        // A leftover count that no case expects, so a load that returns early without setting the
        // count, for instance on an empty file, is noticed.
        s.paletteCount = 77;
        s.paletteFileName = dir.write("test.pal", c.text);
        EXPECT_EQ(loadPalette(s, ui), c.result);
        EXPECT_EQ(ui.texts(), c.messages);
        // This has to stop the test on a mismatch, since the loop below relies on the count and
        // the expected list having the same length.
        ASSERT_EQ(s.paletteCount, static_cast<int>(c.entries.size()));
        for (std::size_t k = 0; k < c.entries.size(); ++k) {
            EXPECT_EQ(s.paletteValues[k], c.entries[k].value) << k;
            EXPECT_EQ(s.paletteColors[k], c.entries[k].color) << k;
        }
    }
}

// A missing path, a folder and a pipe are refused alike: the same message, a failed result and a
// count put back to 0 from the 3 set beforehand.
TEST(LoadPalette, MissingFileOrFolder) {
    gridtint::testing::TempDir dir;
    // A named pipe without a writer would block the opening for ever.
    const std::string pipe = dir.file("pipe.pal");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {dir.file("absent.pal"), dir.path().string(), pipe}) {
        SCOPED_TRACE(path);
        AppState s;
        HeadlessUi ui;
        s.paletteCount = 3;
        s.paletteFileName = path;
        EXPECT_EQ(loadPalette(s, ui), StageResult::Failed);
        EXPECT_EQ(ui.texts(), Texts{"Pallete File does not exist"});
        EXPECT_EQ(s.paletteCount, 0);
    }
}

// Loading replaces only the slots it fills. After three entries and then one, slot 0 holds the new
// color 7 while slot 2 still holds 3, so paletteCount alone tells which slots belong to the
// current palette.
TEST(LoadPalette, EarlierEntriesBeyondTheNewCountStay) {
    gridtint::testing::TempDir dir;
    AppState s;
    HeadlessUi ui;
    s.paletteFileName = dir.write("a.pal", "0.0 1\n1.0 2\n2.0 3\n");
    ASSERT_EQ(loadPalette(s, ui), StageResult::Done);
    s.paletteFileName = dir.write("b.pal", "9.0 7\n");
    ASSERT_EQ(loadPalette(s, ui), StageResult::Done);
    EXPECT_EQ(s.paletteCount, 1);
    EXPECT_EQ(s.paletteColors[0], 7u);
    EXPECT_EQ(s.paletteColors[2], 3u);
}

// Builds `count` two-number records followed by the given terminator, for example "0.5 0\n1.5 1\n"
// for two. The ".5" matters: with integer values two records could be read as a single four-number
// one. The color equals the index, which lets a test recognize a slot by its color.
std::string records(int count, const char* terminator) {
    std::string text;
    for (int k = 0; k < count; ++k) text += std::to_string(k) + ".5 " + std::to_string(k) + "\n";
    return text + terminator;
}

// Checks both sides of the limit: 256 entries fit, with or without a terminator, and more are
// refused as a whole instead of being cut to the first 256.
TEST(LoadPalette, HoldsAtMost256Entries) {
    gridtint::testing::TempDir dir;
    AppState s;
    HeadlessUi ui;
    s.paletteFileName = dir.write("full.pal", records(256, ""));
    ASSERT_EQ(loadPalette(s, ui), StageResult::Done);
    EXPECT_EQ(s.paletteCount, 256);
    EXPECT_EQ(s.paletteColors[255], 255u);

    // The terminator after a full table must not be counted as entry 257.
    s.paletteFileName = dir.write("ended.pal", records(256, "0 999\n"));
    ASSERT_EQ(loadPalette(s, ui), StageResult::Done);
    EXPECT_EQ(s.paletteCount, 256);
    // The same HeadlessUi serves all three loads, so this covers the first two and also lets the
    // later check expect exactly one message.
    EXPECT_TRUE(ui.messages().empty());

    s.paletteFileName = dir.write("long.pal", records(1000, ""));
    EXPECT_EQ(loadPalette(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Palette file has more than 256 entries"});
    EXPECT_EQ(s.paletteCount, 0);
    EXPECT_EQ(s.showFrame, 1);  // the field after the tables is untouched
}

// The palettes shipped for the example data: every line must count (a
// missing last line end would drop the top entry), the values must ascend,
// and the bands must reach from the data's lowest value to past its highest,
// or part of the map would share one end color.
TEST(LoadPalette, BundledPalettesFitTheExampleData) {
    const double exampleZmin = 2.002779;  // z range of examples/test3col.dat
    const double exampleZmax = 8.711486;
    const char* source = std::getenv("GRIDTINT_SOURCE_DIR");  // set by CTest
    // Must stop here on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr) << "run through ctest, or set GRIDTINT_SOURCE_DIR";
    const std::string folder = std::string(source) + "/examples/palettes/";
    for (const char* name : {"viridis", "cividis", "magma", "coolwarm"}) {
        SCOPED_TRACE(name);
        AppState s;
        HeadlessUi ui;
        s.paletteFileName = folder + name + ".pal";
        ASSERT_EQ(loadPalette(s, ui), StageResult::Done);
        EXPECT_TRUE(ui.messages().empty());
        std::ifstream in(s.paletteFileName);
        int lines = 0;
        // getline also counts a last line that has no line end, whereas the loader drops such a
        // record in the four-number form. The two counts then differ by one and the comparison
        // below fails.
        for (std::string line; std::getline(in, line);) ++lines;
        EXPECT_EQ(s.paletteCount, lines);
        // Guards the reads of entry 1 and of the last entry further down.
        ASSERT_GE(s.paletteCount, 2);
        for (int k = 1; k < s.paletteCount; ++k) EXPECT_LT(s.paletteValues[k - 1], s.paletteValues[k]) << k;
        EXPECT_LE(s.paletteValues[0], exampleZmin);
        // Together with the check before it, this puts the lowest data value inside the first
        // band, so the first color is really used.
        EXPECT_GT(s.paletteValues[1], exampleZmin);
        // The last band starts at the last value and is open above, so it holds data only if that
        // value lies below the highest one.
        EXPECT_LT(s.paletteValues[s.paletteCount - 1], exampleZmax);
    }
}

}  // namespace
}  // namespace gridtint
