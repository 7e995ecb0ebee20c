// SPDX-License-Identifier: GPL-3.0-or-later
// Data whose values reach the ends of the doubles (-1.7e308 to 1.7e308),
// where the span of the values is beyond the largest double: the renderer
// draws them in every scale mode with a color range, levels, contours and
// labels that are all finite, as it draws any other data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/raster_surface.h"
#include "shell/batch_render.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Keeps every text the renderer paints instead of drawing it.
class TextLog : public TextRenderer {
public:
    void drawText(RasterSurface&, int, int, const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

std::string wideGrid() {
    std::string data = "x y z\n";
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c) {
            const double t = (r * 10 + c) / 79.0;
            char line[80];
            std::snprintf(line, sizeof line, "%d %d %.17g\n", c, r, -1.7e308 * (1 - t) + 1.7e308 * t);
            data += line;
        }
    return data;
}

TEST(WideValues, EveryScaleModeDrawsThemWithFiniteRangesAndLabels) {
    struct Case {
        const char* name;
        std::vector<std::string> sets;
    } cases[] = {
        {"linear", {}},
        {"percentile", {"autoRangePercent=10"}},
        {"diverging around zero", {"useCentre=1", "colorCentre=0"}},
        {"equalized", {"scaleMode=2"}},
        {"balance", {"colorBalance=0.5"}},
    };
    testing::TempDir dir;
    const std::string data = dir.write("wide.dat", wideGrid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--config", dir.file("none.gcnf"), "--set", "columnCount=3",
                                         "--set", "mapWidth=100", "--set", "mapHeight=80", "--set",
                                         "contourCount=4", "--state", dir.file("s.json")};
        for (const auto& s : c.sets) args.insert(args.end(), {"--set", s});
        args.insert(args.end(), {"--output", dir.file("v.png"), data});
        TextLog log;
        std::set<Color> colors;
        RenderServices io;
        io.errorLine = [](const std::string&) {};
        io.outputLine = [](const std::string&) {};
        io.textRenderer = &log;
        io.encodePng = [&](const RasterSurface& s, std::string& bytes) {
            // The map's cells, at (mapLeft, mapTop) = (400, 50).
            for (int y = 50; y < 130; ++y)
                for (int x = 400; x < 500; ++x) colors.insert(s.pixel(x, y));
            bytes = "PNG";
            return true;
        };
        ASSERT_EQ(runBatchRender(args, io), kExitOk);
        EXPECT_GE(colors.size(), 20u);
        const std::string state = testing::TempDir::read(dir.file("s.json"));
        for (const char* field : {"\"colorZmin\": ", "\"colorZmax\": "}) {
            const std::size_t at = state.find(field);
            ASSERT_NE(at, std::string::npos);
            const double v = std::strtod(state.c_str() + at + std::strlen(field), nullptr);
            EXPECT_TRUE(std::isfinite(v)) << field << v;
        }
        // Axis, scale and contour labels: a few dozen, none of them inf or nan.
        EXPECT_GE(log.texts.size(), 15u);
        for (const std::string& text : log.texts) {
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace gridtint
