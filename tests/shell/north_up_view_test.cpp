// SPDX-License-Identifier: GPL-3.0-or-later
// A file written north first through the window's Open chain: the painted
// view shows its high (northern) values at the top, exactly as the same
// data written south first, and the point box reports the same true
// coordinates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "display/map_view.h"
#include "display/point_inspection.h"
#include "mapping/levels.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// z rises with y (north) and a little with x (east): 6 by 5 nodes,
// written row by row, south or north first, west or east first.
std::string slopeFile(bool northFirst, bool eastFirst) {
    std::string text = "lon lat z\n";
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            const int r = northFirst ? 4 - i : i, c = eastFirst ? 5 - j : j;
            text += formatText("%g %g %g\n", -10 + 2.0 * c, 50 + 1.5 * r, 10.0 * r + c);
        }
    return text;
}

std::unique_ptr<AppState> opened(const std::string& path) {
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->mapWidth = 60;
    s->mapHeight = 50;
    s->mapLeft = 70;
    s->mapTop = 30;
    HeadlessUi ui;
    OpenOptions o;
    o.path = path;
    EXPECT_TRUE(openDataFile(*s, ui, o)) << ::testing::PrintToString(ui.texts());
    return s;
}

std::vector<std::string> pointBoxAt(AppState& s, int mapX, int mapY) {
    int sx = 0, sy = 0;
    mapToScreen(s, mapX, mapY, sx, sy);
    HeadlessUi ui;
    onLButtonDown(s, ui, sx, sy);
    return describePick(s).lines;
}

TEST(NorthUpView, AFileWrittenNorthFirstPaintsItsHighValuesAtTheTop) {
    testing::TempDir dir;
    // One name in folders of one length, so that the header lines read
    // alike.
    std::filesystem::create_directory(dir.path() / "s");
    const std::string southPath = dir.write("s/grid.dat", slopeFile(false, false));
    for (bool eastFirst : {false, true}) {
        auto south = opened(southPath);  // not yet clicked
        ASSERT_EQ(imageReady(*south), 1);
        SCOPED_TRACE(eastFirst ? "north first, east first" : "north first");
        const std::string sub = eastFirst ? "e" : "n";
        std::filesystem::create_directory(dir.path() / sub);
        auto north = opened(dir.write(sub + "/grid.dat", slopeFile(true, eastFirst)));
        ASSERT_EQ(imageReady(*north), 1);

        // The top of the picture (the map's last row) holds the greatest
        // values, the bottom the least, on screen as in the map.
        const int top = north->mapHeight - 1, right = north->mapWidth - 1;
        EXPECT_EQ(north->mapGrid[top][right], 45);
        EXPECT_EQ(north->mapGrid[0][0], 0);
        int sx = 0, sy = 0, tx = 0, ty = 0;
        mapToScreen(*north, right, top, tx, ty);
        mapToScreen(*north, 0, 0, sx, sy);
        EXPECT_LT(ty, sy);  // the top of the screen
        const int w = 200, h = 120;
        const RasterSurface n = paintPicture(*north, w, h, nullptr), s = paintPicture(*south, w, h, nullptr);
        ASSERT_TRUE(n.valid() && s.valid());
        EXPECT_EQ(n.pixel(tx - 1, ty + 1), north->imageGrid[top - 1][right - 1]);
        EXPECT_EQ(levelOf(*north, north->mapGrid[top][right]), levelOf(*north, north->zMax));

        // Pixel for pixel the picture of the same data written south first,
        // and the point box says the same coordinates and value.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(n.pixel(x, y), s.pixel(x, y)) << x << "," << y;
        for (auto [mx, my] : {std::pair{0, 0}, {right, top}, {right / 3, top / 2}}) {
            const std::vector<std::string> box = pointBoxAt(*north, mx, my);
            EXPECT_EQ(box, pointBoxAt(*south, mx, my));
        }
        EXPECT_EQ(pointBoxAt(*north, right, top)[4].rfind("Data point  x=0", 0), 0u) << pointBoxAt(*north, right, top)[4];
    }
}

}  // namespace
}  // namespace gridtint
