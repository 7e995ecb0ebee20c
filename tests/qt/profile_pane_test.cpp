// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/profile_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "display/profile.h"
#include "platform/headless_ui.h"
#include "qt/child_view.h"
#include "platform/bitmap_text.h"
#include "state/app_state.h"
#include "support/png_file.h"
#include "qt/raster_text.h"
#include "platform/png_encode.h"
#include "qt/main_frame.h"
#include "shell/batch_render.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"
#include "shell/profile_file.h"
#include "state/state_fields.h"
#include "state/config.h"
#include "support/temp_dir.h"

namespace gridtint::qt {
namespace {

// GRIDTINT_SOURCE_DIR must be set in the environment: building a std::string from the null that
// getenv() gives otherwise is undefined behaviour.
const std::string examples() { return std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/"; }

// The window with the bundled example open, as File > Open leaves it.
struct Window {
    // The state and ui come before the frame because the frame is built from references to both.
    // Members are destroyed in reverse order, so the frame also goes before what it refers to.
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    QtUi ui;
    CMainFrame frame{*s, ui};
    CChildView* view = frame.view();
    QPoint origin;
    Window() {
        frame.resize(1200, 900);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Start-up and opening report to this headless UI instead of ui, so a message there cannot
        // open a modal box and stall the test.
        HeadlessUi headless;
        s->configFileName = examples() + "default.gcnf";
        startUp(*s, headless);
        OpenOptions o;
        o.path = examples() + "test3col.dat";
        EXPECT_TRUE(openDataFile(*s, headless, o));
        // Taken after the frame is laid out and shown; a contents rectangle read earlier could
        // still change.
        origin = view->contentsRect().topLeft();
        view->repaint();
    }
    // A move changes no button, hence NoButton, but reports the left one as held; without that the
    // view would see hovering, not a drag.
    void move(QPoint client, Qt::KeyboardModifiers keys) {
        const QPointF at(origin + client);
        QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(view, &e);
    }
    // A drag with Shift from a to b (client pixels) through the middle.
    void shiftDrag(QPoint a, QPoint b) {
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, origin + a);
        move((a + b) / 2, Qt::ShiftModifier);
        view->repaint();
        move(b, Qt::ShiftModifier);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, origin + b);
        view->repaint();
    }
};

// Asks the batch renderer for the same line, given by the data coordinates of p's first and last
// samples, so p must not be empty. From (1, 2) to (3, 4.5) the option reads "1,2,3,4.5:" and then
// the CSV path. Seventeen digits bring the doubles back unchanged, which the callers' exact text
// comparison depends on.
std::string renderProfileCsv(const Profile& p, const std::vector<std::string>& more = {}) {
    testing::TempDir dir;
    const ProfileSample& a = p.samples.front();
    const ProfileSample& b = p.samples.back();
    std::string line;
    for (double v : {a.x, a.y, b.x, b.y}) line += (line.empty() ? "" : ",") + formatDouble17(v);
    std::vector<std::string> args = {"--config", examples() + "default.gcnf", "--profile",
                                     line + ":" + dir.file("p.csv")};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(examples() + "test3col.dat");
    RenderServices io;
    io.errorLine = [](const std::string& l) { ADD_FAILURE() << l; };
    io.outputLine = [](const std::string&) {};
    EXPECT_EQ(runBatchRender(args, io), kExitOk);
    return testing::TempDir::read(dir.file("p.csv"));
}

TEST(ProfilePane, AShiftDragShowsThePaneWithTheRenderersProfile) {
    Window w;
    QDockWidget* dock = w.frame.profileDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Profile");
    EXPECT_TRUE(dock->isHidden());
    // The map lies at (400, 50), 512 x 512; the drag ends off it, where the
    // line stops at the map's edge.
    w.shiftDrag({430, 530}, {950, 20});
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(w.view->hasProfileLine());
    EXPECT_EQ(w.s->pickValid, 0);
    const Profile shown = w.frame.profilePane()->profile();
    Profile expected;
    std::string why;
    ASSERT_TRUE(profileOnScreen(*w.s, 430, 530, 911, 51, expected, why)) << why;
    ASSERT_EQ(shown.samples.size(), expected.samples.size());
    EXPECT_EQ(profileCsv(shown), profileCsv(expected));
    EXPECT_TRUE(w.frame.profilePane()->saveButton()->isEnabled());
    EXPECT_EQ(renderProfileCsv(shown), profileCsv(shown));

    // Zoomed in, the line stays on its data points and takes one sample a
    // pixel of the zoomed map; the renderer with the same --view takes the
    // same ones.
    const QPointF over(w.origin + QPoint(600, 300));
    QWheelEvent wheel(over, w.view->mapToGlobal(over), {}, {0, 240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.view, &wheel);
    w.view->repaint();
    const Profile zoomed = w.frame.profilePane()->profile();
    EXPECT_TRUE(profileCsv(zoomed) != profileCsv(shown));
    EXPECT_GT(zoomed.samples.size(), shown.samples.size());
    EXPECT_EQ(zoomed.samples.front().x, shown.samples.front().x);
    EXPECT_EQ(zoomed.samples.front().y, shown.samples.front().y);
    EXPECT_EQ(zoomed.samples.back().x, shown.samples.back().x);
    EXPECT_EQ(zoomed.samples.back().y, shown.samples.back().y);
    const std::string view = formatDouble17(w.s->viewX1) + "," + formatDouble17(w.s->viewX2) + "," +
                             formatDouble17(w.s->viewY1) + "," + formatDouble17(w.s->viewY2);
    EXPECT_EQ(renderProfileCsv(zoomed, {"--view", view}), profileCsv(zoomed));

    // A plain click still picks, and the line stays; closing the pane takes
    // the line away.
    QTest::mouseClick(w.view, Qt::LeftButton, {}, w.origin + QPoint(700, 200));
    EXPECT_EQ(w.s->pickValid, 1);
    EXPECT_TRUE(w.view->hasProfileLine());
    dock->close();
    EXPECT_FALSE(w.view->hasProfileLine());
}

TEST(ProfilePane, TheLineIsDrawnOverTheMapAndTheCurveBreaksAtGaps) {
    Window w;
    const QImage before = w.view->grab(w.view->contentsRect()).toImage();
    w.shiftDrag({450, 300}, {850, 300});
    const QImage after = w.view->grab(w.view->contentsRect()).toImage();
    // The line runs along y 300 and x 650 is its middle: black, with white just above it. Ten
    // pixels lower the map must look as it did before the drag.
    EXPECT_EQ(after.pixelColor(650, 300), QColor(Qt::black));
    EXPECT_EQ(after.pixelColor(650, 299), QColor(Qt::white));
    EXPECT_EQ(after.pixelColor(650, 310), before.pixelColor(650, 310));

    // A curve with a hole in the middle: curve pixels left and right of it,
    // none above it.
    Profile p;
    // Samples 40 to 60, at distances 4 to 6 of 10, have no z value.
    for (int k = 0; k <= 100; ++k)
        p.samples.push_back({k * 0.1, k * 0.1, 0, k >= 40 && k <= 60 ? NAN : std::sin(k * 0.1)});
    p.length = 10;
    QImage plot(600, 200, QImage::Format_RGB32);
    QPainter painter(&plot);
    paintProfilePlot(painter, plot.rect(), p);
    painter.end();
    // Counts pixels of exactly the curve's color in columns x0 to x1 - 1; a blended edge pixel
    // adds nothing.
    auto curveIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < plot.height(); ++y) n += plot.pixel(x, y) == kProfileCurveColor;
        return n;
    };
    // The plot's frame spans most of the width; the hole is its middle
    // fifth.
    EXPECT_GT(curveIn(100, 250), 50);
    EXPECT_EQ(curveIn(320, 380), 0);
    EXPECT_GT(curveIn(420, 580), 50);
}

TEST(ProfilePane, SaveProfileWritesTheShownSamples) {
    HeadlessUi ui;
    auto s = std::make_unique<AppState>();
    ProfilePane pane(*s, ui, nullptr);
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    EXPECT_EQ(pane.saveButton()->text(), "Save profile...");
    Profile p;
    p.samples = {{0, 1, 2, 3}, {0.5, 1.5, 2, NAN}};
    p.length = 0.5;
    pane.setProfile(p);
    ASSERT_TRUE(pane.saveButton()->isEnabled());
    testing::TempDir dir;
    ui.scriptFiles({dir.file("p.csv")});
    QTest::mouseClick(pane.saveButton(), Qt::LeftButton);
    EXPECT_EQ(testing::TempDir::read(dir.file("p.csv")), "distance,x,y,z\n0,1,2,3\n0.5,1.5,2,nan\n");
    EXPECT_TRUE(ui.messages().empty());
}

TEST(ProfilePane, TheLineKeepsItsDataThroughAFitAndGoesWithDataThatLackIt) {
    Window w;
    w.shiftDrag({450, 400}, {800, 150});
    const Profile drawn = w.frame.profilePane()->profile();
    ASSERT_FALSE(drawn.samples.empty());
    // A smaller map: the line is drawn where its data points are now, as
    // long as before in data units.
    w.frame.action(cmd::kFitToWindow)->setChecked(true);
    w.frame.resize(900, 600);
    QApplication::processEvents();
    w.view->repaint();
    ASSERT_LT(w.s->mapWidth, 512);
    const Profile fitted = w.frame.profilePane()->profile();
    ASSERT_FALSE(fitted.samples.empty());
    EXPECT_EQ(fitted.samples.front().x, drawn.samples.front().x);
    EXPECT_EQ(fitted.samples.back().y, drawn.samples.back().y);
    EXPECT_DOUBLE_EQ(fitted.length, drawn.length);
    EXPECT_LT(fitted.samples.size(), drawn.samples.size());
    // Its middle is drawn where the middle's data point lies on the new map.
    const ProfileSample& middle = drawn.samples[drawn.samples.size() / 2];
    double mx = 0, my = 0;
    ASSERT_TRUE(dataToMap(*w.s, middle.x, middle.y, mx, my));
    const QImage image = w.view->grab(w.view->contentsRect()).toImage();
    const QPoint at(w.s->mapLeft + static_cast<int>(std::lround(mx)),
                    w.s->mapTop + w.s->mapHeight - static_cast<int>(std::lround(my)));
    int black = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) black += image.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::black);
    EXPECT_GT(black, 0);

    // Another file whose data do not hold the line's ends: no line, no pane.
    testing::TempDir dir;
    HeadlessUi headless;
    OpenOptions o;
    o.path = dir.write("far.dat", "x y z\n100 100 1\n101 100 2\n100 101 3\n101 101 4\n");
    w.s->columnCount = 3;
    ASSERT_TRUE(openDataFile(*w.s, headless, o));
    w.ui.invalidate();
    QApplication::processEvents();
    EXPECT_FALSE(w.view->hasProfileLine());
    EXPECT_TRUE(w.frame.profileDock()->isHidden());
}

// Export image with a profile line drawn: the view, or the figure, at 1x
// and 2x, is the renderer's picture of the same view with --profile along
// the same line (and --figure, --scale), pixel for pixel; the line is in
// it, black on white, as on screen.
TEST(ProfilePane, ExportedPicturesCarryTheLineAsTheRendererDrawsIt) {
    Window w;
    w.shiftDrag({450, 300}, {850, 420});
    ASSERT_TRUE(w.view->hasProfileLine());
    const Profile shown = w.frame.profilePane()->profile();
    const ProfileSample& a = shown.samples.front();
    const ProfileSample& b = shown.samples.back();
    std::string line;
    for (double v : {a.x, a.y, b.x, b.y}) line += (line.empty() ? "" : ",") + formatDouble17(v);
    const QSize client = w.view->contentsRect().size();
    const std::string canvas = std::to_string(client.width()) + "x" + std::to_string(client.height());
    testing::TempDir dir;
    const BitmapTextRenderer metrics(builtInFont());
    RasterTextRenderer text;
    const struct {
        bool figure;
        double scale;
        const char* scaleArg;
    } cases[] = {{false, 1, "1"}, {false, 2, "2"}, {true, 2, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.figure ? "figure " : "view ") + c.scaleArg);
        PictureChoice choice;
        choice.figure = c.figure;
        choice.scale = c.scale;
        ASSERT_TRUE(w.ui.exportViewImage(dir.file("window.png"), choice));
        RenderServices io;
        io.errorLine = [](const std::string& l) { ADD_FAILURE() << l; };
        io.outputLine = [](const std::string&) {};
        io.encodePng = gridtint::encodePng;
        io.textRenderer = &text;
        io.textMetrics = &metrics;
        std::vector<std::string> args = {"--config", examples() + "default.gcnf", "--canvas", canvas, "--scale",
                                         c.scaleArg, "--profile", line + ":" + dir.file("p.csv"), "--output",
                                         dir.file("batch.png")};
        if (c.figure) args.push_back("--figure");
        args.push_back(examples() + "test3col.dat");
        ASSERT_EQ(runBatchRender(args, io), kExitOk);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        std::vector<Color> mine, theirs;
        ASSERT_TRUE(testing::readPng(dir.file("window.png"), w1, h1, mine));
        ASSERT_TRUE(testing::readPng(dir.file("batch.png"), w2, h2, theirs));
        ASSERT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
        if (!c.figure) {
            EXPECT_EQ(w1, client.width() * c.scale);
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < mine.size(); ++i) differing += mine[i] != theirs[i];
        EXPECT_EQ(differing, 0u);
        if (!c.figure) {
            // The line's middle, black, with white across it at a unit's distance.
            const int n = static_cast<int>(c.scale), x = 650 * n, y = 360 * n;
            EXPECT_EQ(mine[static_cast<std::size_t>(y) * w1 + x], kBlack);
            EXPECT_EQ(mine[static_cast<std::size_t>(y - n) * w1 + x], kWhite);
            EXPECT_EQ(mine[static_cast<std::size_t>(y + n) * w1 + x], kWhite);
        }
    }
}

}  // namespace
}  // namespace gridtint::qt
