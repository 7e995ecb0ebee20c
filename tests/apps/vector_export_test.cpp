// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's SVG and PDF pictures of the example with a clicked point,
// read back by independent tools: rsvg-convert draws the SVG, pdftotext
// reads the PDF's text, xmllint checks the SVG's XML. A missing tool skips
// its test (CI installs them all).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "platform/bitmap_text.h"
#include "platform/raster_surface.h"
#include "platform/svg_surface.h"
#include "platform/vector_surface.h"
#include "shell/batch_render.h"
#include "state/app_state.h"
#include "support/png_file.h"
#include "support/recording_surface.h"
#include "support/restricted_run.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command line; its exit status, or -1.
int run(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Words separated by single spaces: pdftotext lays text out in its own
// lines and spacing.
std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

struct Box {
    int left, top, right, bottom;  // columns left to right - 1, rows top to bottom - 1
    std::string text;
};

// The example with a click, as the README shows it.
class ExamplePicture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GRIDTINT_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // Copied into the test's own folder and named from there: the header
        // line names the data file as given, and a path may hold any text
        // (a long one, or letters the font draws otherwise than side by
        // side, whose glyphs the Qt text module places in its own way).
        examples_ = dir_.file("examples") + "/";
        std::filesystem::create_directory(examples_);
        for (const char* name : {"default.gcnf", "test3col.dat"})
            std::filesystem::copy_file(std::string(source) + "/examples/" + name, examples_ + name);
        args_ = {"--config", "default.gcnf", "--click", "656,300"};
    }

    // Runs the renderer in the examples' folder with args_ and the output;
    // true on exit status 0.
    bool render(const std::string& output) {
        std::string cmd = "cd '" + examples_ + "' && '" GRIDTINT_RENDER_PROGRAM "'";
        for (const auto& a : args_) cmd += " " + quoted(a);
        cmd += " --output " + quoted(output) + " test3col.dat > /dev/null 2>&1";
        return run(cmd) == 0;
    }

    // The text cells of the same view, placed and sized as the raster font
    // makes them.
    std::vector<Box> textCells() {
        AppState s;
        HeadlessUi ui;
        RenderServices io;
        io.errorLine = [](const std::string&) {};
        io.outputLine = [](const std::string&) {};
        RenderOptions o;
        std::string error;
        std::vector<std::string> args = args_;
        args[1] = examples_ + args[1];
        args.push_back(examples_ + "test3col.dat");
        EXPECT_TRUE(parseRenderOptions(args, o, error)) << error;
        EXPECT_EQ(renderWithOptions(o, s, ui, io), kExitOk);
        s.loadedFileName = "test3col.dat";  // as the renderer in the folder names it
        int w = 0, h = 0;
        canvasSizeFor(s, w, h);
        testing::RecordingSurface recorder(w, h);
        paintView(s, recorder);
        const BitmapTextRenderer font(builtInFont());
        std::vector<Box> boxes;
        for (const TextCall& c : recorder.textCalls()) {
            TextCell cell;
            font.layout(c.text, cell, true);
            boxes.push_back({c.x, c.y, c.x + cell.width, c.y + cell.height, c.text});
        }
        return boxes;
    }

    testing::TempDir dir_;
    std::string examples_;
    std::vector<std::string> args_;
};

// Lines, outlines, text cells and the map's pixels fall on the PNG's very
// pixels; only the glyphs are drawn otherwise (the viewer's smooth outlines
// of the text against the raster font's black-and-white pixels, each
// character at the raster's place), so every pixel that differs lies in a
// text cell, or within 2 pixels of one. Every text is a <text> element.
TEST_F(ExamplePicture, SvgDrawnAtItsSizeIsThePngSaveAlongTheGlyphs) {
    if (!haveTool("rsvg-convert") || !haveTool("xmllint")) GTEST_SKIP() << "rsvg-convert or xmllint missing";
    ASSERT_TRUE(render(dir_.file("map.png")));
    ASSERT_TRUE(render(dir_.file("map.svg")));
    EXPECT_EQ(run("xmllint --noout " + quoted(dir_.file("map.svg"))), 0);
    ASSERT_EQ(run("rsvg-convert -o " + quoted(dir_.file("svg.png")) + " " + quoted(dir_.file("map.svg"))), 0);

    int pw = 0, ph = 0, sw = 0, sh = 0;
    std::vector<Color> png, svg;
    ASSERT_TRUE(testing::readPng(dir_.file("map.png"), pw, ph, png));
    ASSERT_TRUE(testing::readPng(dir_.file("svg.png"), sw, sh, svg));
    ASSERT_EQ(sw, pw);
    ASSERT_EQ(sh, ph);

    const std::vector<Box> cells = textCells();
    ASSERT_GT(cells.size(), 20u);  // header, both axes, the scale, the point box
    // Each <text>'s characters, its runs' tags taken out and the markup
    // characters read back.
    const std::string svgText = testing::TempDir::read(dir_.file("map.svg"));
    std::multiset<std::string> texts;
    for (std::size_t at = svgText.find("<text "); at != std::string::npos; at = svgText.find("<text ", at + 1)) {
        const std::size_t end = svgText.find("</text>", at);
        ASSERT_NE(end, std::string::npos);
        std::string inner, plain;
        bool inTag = true;  // the <text ...> tag itself first
        for (std::size_t i = at; i < end; ++i) {
            if (svgText[i] == '<') inTag = true;
            if (!inTag) inner += svgText[i];
            if (svgText[i] == '>') inTag = false;
        }
        for (std::size_t i = 0; i < inner.size(); ++i) {
            const std::pair<const char*, char> entities[] = {{"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}};
            bool entity = false;
            for (const auto& [name, c] : entities)
                if (inner.compare(i, std::strlen(name), name) == 0) {
                    plain += c;
                    i += std::strlen(name) - 1;
                    entity = true;
                    break;
                }
            if (!entity) plain += inner[i];
        }
        texts.insert(plain);
    }
    std::multiset<std::string> painted;
    for (const Box& b : cells) painted.insert(b.text);
    EXPECT_EQ(texts, painted);
    constexpr int kReach = 2;
    long long differing = 0, inCells = 0;
    std::vector<std::string> strays;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * pw + x;
            if (png[i] == svg[i]) continue;
            ++differing;
            bool inside = false, near = false;
            for (const Box& b : cells) {
                inside = inside || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
                near = near || (x >= b.left - kReach && x < b.right + kReach && y >= b.top - kReach &&
                                y < b.bottom + kReach);
            }
            inCells += inside;
            if (!near && strays.size() < 10) strays.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    EXPECT_TRUE(strays.empty()) << "differing pixels away from any text, e.g. " << ::testing::PrintToString(strays);
    EXPECT_GT(differing, 0);  // the glyphs are outlines, not the raster font
    RecordProperty("differing_pixels", std::to_string(differing));
    RecordProperty("differing_in_cells", std::to_string(inCells));
    std::printf("%lld of %d pixels differ, %lld of them inside text cells\n", differing, pw * ph, inCells);
}

TEST_F(ExamplePicture, PdfTextHoldsEveryLabel) {
    if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    ASSERT_TRUE(render(dir_.file("map.pdf")));
    ASSERT_EQ(run("pdftotext " + quoted(dir_.file("map.pdf")) + " " + quoted(dir_.file("map.txt"))), 0);
    const std::string text = " " + words(testing::TempDir::read(dir_.file("map.txt"))) + " ";
    const std::vector<Box> cells = textCells();
    ASSERT_GT(cells.size(), 20u);
    for (const Box& b : cells) {
        SCOPED_TRACE(b.text);
        EXPECT_NE(text.find(" " + words(b.text) + " "), std::string::npos);
    }
}

// Lines both ways, outlines, pixels and runs, also reaching far off the
// page, cover in the SVG exactly the pixels they cover on the raster.
TEST(VectorSurfaceShapes, DrawnAtTheirSizeCoverTheRastersPixels) {
    if (!haveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert missing";
    constexpr int kW = 64, kH = 48;
    auto paint = [](Surface& s) {
        const int far = 2000000000;
        s.SetPixel(1, 1, 0x0000FF);
        s.SetPixelRun(-5, 9, 3, 0x00FF00);
        s.SetPixelRun(60, 1000, 5, 0xFF0000);
        s.MoveTo(10, 10);
        s.LineTo(30, 10);  // right
        s.LineTo(30, 30);  // down
        s.LineTo(12, 30);  // left
        s.LineTo(12, 12);  // up
        s.LineTo(12, 12);  // to itself: nothing
        s.MoveTo(-far, 40);
        s.LineTo(far, 40);
        s.MoveTo(50, far);
        s.LineTo(50, -far);
        s.SetPixel(11, 11, 0x808080);  // after a line: a layer of its own
        s.Rectangle(35, 5, 45, 15);
        s.Rectangle(58, 25, 52, 20);  // swapped corners
        s.Rectangle(40, 20, 41, 28);  // one column wide
        s.Rectangle(42, 20, 42, 28);  // empty
        s.Rectangle(-far, -far, 5, 45);
        s.SetPixel(36, 6, 0x123456);  // inside the white of an outline
    };
    RasterSurface raster(kW, kH);
    paint(raster);
    SvgSurface vector(kW, kH, nullptr);
    paint(vector);
    std::string svg;
    ASSERT_TRUE(vector.finish(svg));
    testing::TempDir dir;
    dir.write("shapes.svg", svg);
    ASSERT_EQ(run("rsvg-convert -o " + quoted(dir.file("shapes.png")) + " " + quoted(dir.file("shapes.svg"))), 0);
    int w = 0, h = 0;
    std::vector<Color> drawn;
    ASSERT_TRUE(testing::readPng(dir.file("shapes.png"), w, h, drawn));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(drawn[static_cast<std::size_t>(y) * kW + x], raster.pixel(x, y)) << "at " << x << "," << y;
}

// A document that cannot be written leaves the folder as it was and ends
// the run with its message, as a PNG does.
TEST_F(ExamplePicture, AFailedWriteLeavesNoFileAndSaysSo) {
    const std::string folder = dir_.file("out");
    std::filesystem::create_directory(folder);
    ::chmod(dir_.path().c_str(), 0777);
    dir_.write("out/old.pdf", "old");
    for (const char* name : {"new.svg", "new.pdf", "old.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        const int status = testing::runWithReadOnlyFolder(folder, [&] {
            std::string cmd = "'" GRIDTINT_RENDER_PROGRAM "'";
            for (const auto& a : args_) cmd += " " + quoted(a);
            // --force: old.pdf is root's when another user runs this, and it
            // is the folder's failure that is looked at here.
            cmd += " --force --output " + quoted(path) + " " + quoted(examples_ + "test3col.dat") + " 2> " +
                   quoted(dir_.file("err.txt")) + " > /dev/null";
            return run(cmd);
        });
        EXPECT_EQ(status, 1);
        EXPECT_NE(testing::TempDir::read(dir_.file("err.txt")).find("gridtint-render: cannot write " + path),
                  std::string::npos);
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder)) found.insert(e.path().filename());
        EXPECT_EQ(found, std::set<std::string>{"old.pdf"});
        EXPECT_EQ(testing::TempDir::read(folder + "/old.pdf"), "old");
    }
}

// Any text, markup characters, control characters and stray bytes
// included, keeps the SVG well-formed XML, and reads back as the text with
// '?' for what XML or UTF-8 cannot hold; a page of another size is in
// points with the drawing scaled by its viewBox.
TEST(SvgSurfaceText, AnyTextIsWellFormedAndReadsBack) {
    if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    const BitmapTextRenderer metrics(builtInFont());
    const struct {
        std::string text, read;
    } cases[] = {
        {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
        {"bell\x07 tab\t end", "bell? tab? end"},
        {"bad \xff\xfe bytes \xc3", "bad ?? bytes ?"},
        {"  two  spaces ", "  two  spaces "},
    };
    testing::TempDir dir;
    for (const double pageScale : {1.0, 2.5}) {
        SvgSurface svg(120, 40, &metrics, pageScale);
        for (const auto& c : cases) svg.TextOut(3, 4, c.text);
        std::string bytes;
        ASSERT_TRUE(svg.finish(bytes));
        const std::string file = dir.write("t.svg", bytes);
        EXPECT_EQ(run("xmllint --noout " + quoted(file)), 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // Without the runs' tags.
            std::string plain;
            bool inTag = false;
            for (const char ch : bytes) {
                if (ch == '<') inTag = true;
                if (!inTag) plain += ch;
                if (ch == '>') inTag = false;
            }
            EXPECT_NE(plain.find(c.read), std::string::npos);
        }
        EXPECT_NE(bytes.find(pageScale == 1.0 ? "width=\"120px\" height=\"40px\"" : "width=\"225pt\" height=\"75pt\""),
                  std::string::npos);
        EXPECT_NE(bytes.find("viewBox=\"0 0 120 40\""), std::string::npos);
    }
}

}  // namespace
}  // namespace gridtint
