// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in bitmap font against Qt's drawing of the label font: the same
// cells for every text it takes, and the renderer's texts (built-in font,
// then the Qt module it loads) the same pixels as Qt's alone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "display/contour_view.h"
#include "platform/bitmap_text.h"
#include "platform/format.h"
#include "platform/png_encode.h"
#include "platform/text_drawer.h"
#include "qt/raster_text.h"
#include "qt/text_cell.h"
#include "shell/batch_render.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Encodes one code point as one or two bytes, so it holds only for codes below 0x800. For example
// U+00E6: 0xE6 >> 6 is 3, giving 0xC3, and 0xE6 & 0x3F is 0x26, giving 0xA6.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A text that layout() takes must give the same cell size and ink as drawTextCell(); one it
// refuses must hold an f-ligature pair. Both outcomes are counted, so the test cannot pass by
// refusing nearly everything.
TEST(BuiltInFont, DrawsEveryTextItTakesAsQtDoes) {
    const BitmapFont& font = builtInFont();
    BitmapTextRenderer bitmap(font);
    std::vector<std::string> texts = {
        "", " ", "  x  ", "columns=4 ,  X->1, Y->2,  Z-lev->3", "------- Map Point data --------",
        "Screen point=   61 ,   69", "/home/user/data/test3col.dat", "Ærøskøbing_žluťoučký_kůň.dat", "-1.25e+308",
        "AVATAR Type Wolf Yo LT", "office flow", "fjord"};
    for (double v : {0.0, -0.5, 3.14159, 1e-7, -2.5e12, 123456789.0, 1e300})
        for (const char* f : {"%.0f", "%.3f", "%g", "%e", "%.10g"}) texts.push_back(formatText(f, v));
    // Random texts over the whole font, mostly its ASCII part.
    std::mt19937 rng(20261216);
    // The generator's seed is fixed, so each run draws the same 6000 texts and a failure can be
    // repeated.
    for (int n = 0; n < 6000; ++n) {
        std::string t;
        const int len = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < len; ++k) {
            // One draw in four picks from the whole font, the others from its first 95 glyphs,
            // which is how many printable characters ASCII has. This relies on the glyph table
            // starting with them.
            const BitmapGlyph& g = font.glyphs[rng() % 4 == 0 ? rng() % font.glyphCount : rng() % 95];
            t += utf8(g.code);
        }
        texts.push_back(t);
    }

    int taken = 0, left = 0;
    TextCell mine, qts;
    for (const std::string& t : texts) {
        // A false return means the font leaves the whole text to another renderer, so there is no
        // cell to compare.
        if (!bitmap.layout(t, mine)) {
            ++left;
            // Only texts holding a pair Qt draws as one (the f-ligatures).
            EXPECT_TRUE(t.find("fi") != std::string::npos || t.find("fl") != std::string::npos) << t;
            continue;
        }
        ++taken;
        qt::drawTextCell(t, qts);
        // Sizes are compared before ink, and fatally, because ink of cells of different shapes
        // cannot be matched pixel by pixel. A cell of width zero has no pixels, so its height and
        // ink are skipped.
        ASSERT_EQ(mine.width, qts.width) << t;
        if (mine.width == 0) continue;
        ASSERT_EQ(mine.height, qts.height) << t;
        ASSERT_TRUE(mine.ink == qts.ink) << "pixels differ for \"" << t << "\"";
    }
    // The list holds 6047 texts (12 written out, 35 formatted numbers, 6000 random), so at most
    // 1046 may be refused.
    EXPECT_GT(taken, 5000);
    EXPECT_GT(left, 0);
}

// Contour labels are placed apart by the room they are given, not by the
// cells they get: the room must hold every label's cell.
TEST(BuiltInFont, ContourLabelsFitTheRoomTheyAreGiven) {
    BitmapTextRenderer bitmap(builtInFont());
    // The scales bring out the awkward forms: -1e-300 * 7/3 needs 13 characters, -2.33333e-300,
    // while 0.0 * -1 is a negative zero and 1e300 * 1e10 overflows to infinity.
    for (double v : {0.0, -0.5, 3.14159, 1e-7, -2.5e12, 123456789.0, 1e300, -1e-300, 47.619, 1e5, 1e6, -8.88888e+88})
        for (double scale : {1.0, -1.0, 1e-10, 1e10, 7.0 / 3}) {
            const std::string text = formatText("%g", v * scale);
            SCOPED_TRACE(text);
            TextCell cell;
            ASSERT_TRUE(bitmap.layout(text, cell));
            EXPECT_LE(cell.width, contourLabelWidth(text));
            EXPECT_LE(cell.height, kContourLabelHeight);
        }
}

TEST(BuiltInFont, LeavesOtherScriptsMarksAndStrayBytesToTheFallback) {
    BitmapTextRenderer bitmap(builtInFont());
    TextCell cell;
    // In order: Chinese, Cyrillic, a combining accent, a byte UTF-8 never uses, a lead byte
    // without its continuation, an overlong form, an encoded surrogate, a control character and an
    // f-ligature. One such item is enough to refuse the whole text.
    for (const std::string& t : {std::string("数据"), std::string("данные"), std::string("e\xCC\x81"),
                                 std::string("a\xFF"), std::string("\xC3"), std::string("\xC0\xAF"),
                                 std::string("\xED\xA0\x80"), std::string("tab\there"), std::string("fish")})
        EXPECT_FALSE(bitmap.layout(t, cell)) << t;
    // Substituted: one '?' per character or stray byte the font lacks.
    TextCell question, two;
    // The character takes three bytes and the stray 0xFF one, yet the cell must equal that of two
    // question marks, not four.
    ASSERT_TRUE(bitmap.layout("数\xFF", cell, true));
    ASSERT_TRUE(bitmap.layout("??", two));
    EXPECT_EQ(cell.width, two.width);
    EXPECT_TRUE(cell.ink == two.ink);

    // The window's renderer hands them to Qt: the same pixels as Qt alone.
    qt::ViewTextRenderer view;
    qt::RasterTextRenderer qtOnly;
    for (const std::string& t : {std::string("数据 x=1"), std::string("fish"), std::string("a\xFF")}) {
        // Both surfaces are new for each text and of equal size, as the comparison of 200 * 20
        // pixels needs. Starting at x = -3 also compares how the text is cut at the left edge.
        RasterSurface a(200, 20), b(200, 20);
        view.drawText(a, -3, 2, t);
        qtOnly.drawText(b, -3, 2, t);
        EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + 200 * 20, b.pixels())) << t;
    }
}

// The status stays -1 unless the command ended by a normal exit.
struct RunResult {
    int status = -1;
    std::string err;
};

// Runs the program through the shell from inside dir, so relative names in args and run.err itself
// land there. args goes in unquoted: callers must quote names in it themselves. Each run
// overwrites run.err, so err holds this run's messages alone.
RunResult runRenderer(const std::string& program, const testing::TempDir& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + program + "' " + args + " 2> run.err";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::TempDir::read(dir.file("run.err"))};
}

// The size is dropped, so comparing two results compares only their pixel sequences; the runs here
// all use a 700x620 canvas. The check is EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::vector<Color> picture(const std::string& path) {
    int w = 0, h = 0;
    std::vector<Color> px;
    EXPECT_TRUE(testing::readPng(path, w, h, px)) << path;
    return px;
}

// A file name in three scripts with a ligature: the header line needs Qt.
const char* kName = "données-数据-fields.dat";

TEST(RendererText, LoadsQtOnlyForTextTheFontLacksAndMatchesQtAlone) {
    testing::TempDir dir;
    const std::string source = std::getenv("GRIDTINT_SOURCE_DIR");
    std::filesystem::copy_file(source + "/examples/test3col.dat", dir.file(kName));
    const std::string config = source + "/examples/default.gcnf";
    RunResult r = runRenderer(GRIDTINT_RENDER_PROGRAM, dir,
                        "--config '" + config + "' --canvas 700x620 --output real.png '" + kName + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The same run in this process, every text drawn by Qt.
    RenderServices io;
    io.errorLine = [](const std::string&) {};
    io.outputLine = [](const std::string&) {};
    io.encodePng = encodePng;
    qt::RasterTextRenderer qtOnly;
    io.textRenderer = &qtOnly;
    const std::filesystem::path here = std::filesystem::current_path();
    // The picture shows the file name as given, so this run must get the same relative name as the
    // program did, which means working in the same folder.
    std::filesystem::current_path(dir.path());
    const int status = runBatchRender({"--config", config, "--canvas", "700x620", "--output", "qt.png", kName}, io);
    // Restored before the ASSERT, which would leave the test at once and keep later tests in a
    // temporary folder.
    std::filesystem::current_path(here);
    ASSERT_EQ(status, kExitOk);
    EXPECT_TRUE(picture(dir.file("real.png")) == picture(dir.file("qt.png")));
}

TEST(RendererText, WithoutTheQtModuleSaysSoAndDrawsQuestionMarks) {
    testing::TempDir dir;
    const std::string source = std::getenv("GRIDTINT_SOURCE_DIR");
    std::filesystem::copy_file(source + "/examples/test3col.dat", dir.file(kName));
    std::filesystem::copy_file(source + "/examples/test3col.dat", dir.file("plain.dat"));
    // The program alone in a folder: no module beside it or below.
    std::filesystem::copy_file(GRIDTINT_RENDER_PROGRAM, dir.file("gridtint-render"));
    const std::string args = "--config '" + source + "/examples/default.gcnf' --canvas 700x620 ";
    RunResult plain = runRenderer(dir.file("gridtint-render"), dir, args + "--output plain.png plain.dat");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");  // never needed, never looked for
    RunResult r = runRenderer(dir.file("gridtint-render"), dir, args + "--output v.png '" + kName + "'");
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 matches only at the start. The loader's own reason, between the
    // parentheses, is left unchecked.
    EXPECT_EQ(r.err.rfind("gridtint-render: cannot load the Qt text module (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("); characters the built-in font lacks are drawn as ?\n"), std::string::npos) << r.err;
    // The first newline is also the last character, so there is exactly one line. An empty text
    // would pass as well, npos being equal to 0 - 1, but the prefix check above excludes it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "said once";
    EXPECT_FALSE(picture(dir.file("v.png")).empty());
}

TEST(RendererText, RefusesAModuleOfAnotherBuildAsIfItWereMissing) {
    testing::TempDir dir;
    const std::string source = std::getenv("GRIDTINT_SOURCE_DIR");
    std::filesystem::copy_file(source + "/examples/test3col.dat", dir.file(kName));
    std::filesystem::copy_file(GRIDTINT_RENDER_PROGRAM, dir.file("gridtint-render"));
    const std::string args = "--config '" + source + "/examples/default.gcnf' --canvas 700x620 ";
    // The picture to compare with must be made before the loop puts a module beside the program.
    RunResult alone = runRenderer(dir.file("gridtint-render"), dir, args + "--output alone.png '" + kName + "'");
    ASSERT_EQ(alone.status, 0) << alone.err;

    // Two module paths joined by a comma: first the one stating a wrong version, then the one with
    // no version entry.
    const std::string stale = GRIDTINT_STALE_MODULES;
    const struct {
        std::string module;
        std::string why;
    } cases[] = {
        {stale.substr(0, stale.find(',')),
         "gridtint-qt-text.so is of text interface version " + std::to_string(GRIDTINT_TEXT_ABI_VERSION + 1) +
             ", this program needs version " + std::to_string(GRIDTINT_TEXT_ABI_VERSION) + ")"},
        {stale.substr(stale.find(',') + 1), "gridtint-qt-text.so has no entry gridtint_text_abi_version)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // Both cases use the one name the program looks for, so the second copy has to replace the
        // first.
        std::filesystem::copy_file(c.module, dir.file("gridtint-qt-text.so"),
                                   std::filesystem::copy_options::overwrite_existing);
        RunResult r = runRenderer(dir.file("gridtint-render"), dir, args + "--output v.png '" + kName + "'");
        // Its drawing would abort: the run ends normally only if it is never called.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.rfind("gridtint-render: cannot load the Qt text module (" + dir.file(""), 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.why + "; characters the built-in font lacks are drawn as ?\n"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "said once";
        // A refused module must leave no trace in the picture: it equals the one drawn with no
        // module there.
        EXPECT_TRUE(picture(dir.file("v.png")) == picture(dir.file("alone.png")));
    }
}

}  // namespace
}  // namespace gridtint
