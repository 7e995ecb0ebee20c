// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDockWidget>
#include <QClipboard>
#include <QMimeData>
#include <QBackingStore>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "platform/bitmap_text.h"
#include "platform/headless_ui.h"
#include "platform/png_encode.h"
#include "display/canvas_size.h"
#include <QFileInfo>
#include <QSettings>

#include "display/point_inspection.h"
#include "mapping/view_window.h"
#include "qt/child_view.h"
#include "qt/profile_pane.h"
#include "qt/raster_text.h"
#include "shell/batch_render.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"
#include "state/config.h"

namespace gridtint::qt {
namespace {

struct Frame {
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    QtUi ui;
    CMainFrame frame{*s, ui};
    Frame() {
        frame.resize(1200, 800);
        frame.show();
        QApplication::setActiveWindow(&frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    // Loads the bundled example as File > Open with every dialog accepted.
    void loadExample() {
        HeadlessUi headless;
        OpenOptions o;
        const std::string examples = std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/";
        // The example's own settings, as the window reads them at start.
        s->configFileName = examples + "default.gcnf";
        startUp(*s, headless);
        headless.clear();
        o.path = examples + "test3col.dat";
        ASSERT_TRUE(openDataFile(*s, headless, o)) << ::testing::PrintToString(headless.texts());
    }
};

// On a real display the pointer's events arrive a little later, and on a
// loaded machine much later: the limit is only there to end a failing test.
bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

std::vector<std::string> itemsOf(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "---" : a->text().toStdString());
    return out;
}

TEST(MainFrame, MenuHasEveryItemInOrder) {
    Frame f;
    QList<QAction*> titles = f.frame.menuBar()->actions();
    ASSERT_EQ(titles.size(), 5);
    EXPECT_EQ(titles[0]->text(), "&File");
    EXPECT_EQ(titles[1]->text(), "&Edit");
    EXPECT_EQ(titles[2]->text(), "&View");
    EXPECT_EQ(titles[3]->text(), "&Map");
    EXPECT_EQ(titles[4]->text(), "&Help");
    EXPECT_EQ(itemsOf(titles[0]->menu()),
              (std::vector<std::string>{"&Open", "---", "&Load config", "&Save config", "&Export image...", "---",
                                        "Recent &files", "---", "E&xit"}));
    EXPECT_EQ(itemsOf(titles[1]->menu()), (std::vector<std::string>{"&Undo", "&Redo", "---", "&Copy"}));
    titles.removeAt(1);
    EXPECT_EQ(itemsOf(titles[1]->menu()),
              (std::vector<std::string>{"&Refresh", "---", "&Status Bar", "&Toolbar", "---", "&data file", "---",
                                        "&Whole map", "Zoom &in", "Zoom &out", "&Back", "Forw&ard", "&Fit to window", "---",
                                        "&No-data color...", "---", "&Profile pane", "Pick with &keyboard", "---",
                                        "Fo&llow file"}));
    EXPECT_EQ(itemsOf(titles[2]->menu()),
              (std::vector<std::string>{"&Create map", "C&reate Image", "---", "&Data Settings", "&Map settings",
                                        "C&olor Settings", "Co&lor scale", "Con&tours...", "S&hading...", "---", "&Axes settings", "---",
                                        "Map and imag&e", "&Smoothing", "&Invert", "Color set&up", "&Next RGB order",
                                        "Next RGB slo&pe", "&Grayscale", "---", "Shade &by...",
                                        "Shade by the sho&wn data"}));
    // Every item has a mnemonic of its own within its menu.
    for (QAction* title : titles) {
        std::set<QChar> keys;
        for (QAction* a : title->menu()->actions()) {
            if (a->isSeparator()) continue;
            const QString text = a->text();
            const auto amp = text.indexOf('&');
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString();
            EXPECT_TRUE(keys.insert(text[amp + 1].toLower()).second) << text.toStdString();
        }
    }
    EXPECT_EQ(itemsOf(titles[3]->menu()),
              (std::vector<std::string>{"gridtint &manual", "---", "&About gridtint..."}));
}

TEST(MainFrame, RecentFilesAreNumberedNewestFirstAndKeptForTheNextWindow) {
    QSettings().remove("recentFiles");
    {
        Frame f;
        EXPECT_FALSE(f.frame.recentMenu()->isEnabled());
        f.frame.runChain([&] { f.loadExample(); });
        const QString example =
            QFileInfo(QString::fromStdString(std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/test3col.dat"))
                .absoluteFilePath();
        EXPECT_EQ(f.frame.recentFiles(), QStringList{example});
        // A chain that loads nothing new leaves the list as it is.
        f.frame.runChain([] {});
        EXPECT_EQ(f.frame.recentFiles(), QStringList{example});
    }
    Frame next;
    EXPECT_TRUE(next.frame.recentMenu()->isEnabled());
    EXPECT_EQ(itemsOf(next.frame.recentMenu()), std::vector<std::string>{"&1 test3col.dat"});

    // Ten at most, numbered 1 to 9 and then 0, the newest first.
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QString("/data/f%1.xyz").arg(i);
    QSettings().setValue("recentFiles", many);
    Frame full;
    const auto items = itemsOf(full.frame.recentMenu());
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "&1 f0.xyz");
    EXPECT_EQ(items[8], "&9 f8.xyz");
    EXPECT_EQ(items.back(), "&0 f9.xyz");
    QSettings().remove("recentFiles");
}

// A window's last place comes back only when it lies wholly on a screen.
TEST(MainFrame, ALastPlaceOffTheScreensOrLargerThanThemIsNotTaken) {
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
    const struct {
        QRect place;
        bool fits;
    } cases[] = {
        {QRect(100, 80, 640, 480), true},     {QRect(1300, 20, 1800, 1000), true},   // on the second screen
        {QRect(0, 0, 1280, 800), true},       {QRect(-50, 80, 640, 480), false},     // off the left edge
        {QRect(3000, 2000, 640, 480), false}, {QRect(0, 0, 1281, 800), false},       // wider than its screen
        {QRect(1000, 100, 640, 480), false},  // across two screens
        {QRect(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainFrame::placeFits(c.place, screens), c.fits) << c.place.x() << "," << c.place.y();
}

// The bars shown or hidden, and the toolbar's place, come back in the next
// window; the Profile pane waits for a line.
TEST(MainFrame, TheBarsAndTheirPlacesComeBackInTheNextWindow) {
    {
        Frame f;
        f.frame.action(cmd::kStatusBar)->trigger();
        f.frame.removeToolBar(f.frame.toolBar());
        f.frame.addToolBar(Qt::LeftToolBarArea, f.frame.toolBar());
        f.frame.toolBar()->show();
        f.frame.close();
    }
    {
        Frame next;
        next.frame.showAsLastTime();
        EXPECT_TRUE(next.frame.statusBar()->isHidden());
        EXPECT_FALSE(next.frame.action(cmd::kStatusBar)->isChecked());
        EXPECT_EQ(next.frame.toolBarArea(next.frame.toolBar()), Qt::LeftToolBarArea);
        EXPECT_TRUE(next.frame.profileDock()->isHidden());
        next.frame.action(cmd::kToolbar)->trigger();
        next.frame.action(cmd::kStatusBar)->trigger();
        next.frame.close();
    }
    Frame last;
    last.frame.showAsLastTime();
    EXPECT_TRUE(last.frame.toolBar()->isHidden());
    EXPECT_FALSE(last.frame.action(cmd::kToolbar)->isChecked());
    EXPECT_FALSE(last.frame.statusBar()->isHidden());
    last.frame.action(cmd::kToolbar)->trigger();
    last.frame.addToolBar(Qt::TopToolBarArea, last.frame.toolBar());
    last.frame.close();
}

TEST(MainFrame, ViewItemsHideAndShowTheBarsWithTheirCheckMarks) {
    Frame f;
    QAction* statusItem = f.frame.action(cmd::kStatusBar);
    QAction* toolbarItem = f.frame.action(cmd::kToolbar);
    ASSERT_TRUE(statusItem->isCheckable() && toolbarItem->isCheckable());
    EXPECT_TRUE(statusItem->isChecked());
    statusItem->trigger();
    EXPECT_FALSE(f.frame.statusBar()->isVisible());
    EXPECT_FALSE(statusItem->isChecked());
    toolbarItem->trigger();
    EXPECT_FALSE(f.frame.toolBar()->isVisible());
    toolbarItem->trigger();
    statusItem->trigger();
    EXPECT_TRUE(f.frame.toolBar()->isVisible());
    EXPECT_TRUE(f.frame.statusBar()->isVisible());
}

// A dark palette redraws the toolbar's images with light strokes, and a
// light one brings the black strokes back.
TEST(MainFrame, ToolbarIconsFollowADarkPalette) {
    Frame f;
    QAction* a = f.frame.action(cmd::kMapAndImage);
    auto darkestOf = [&] {
        const QImage img = a->icon().pixmap(QSize(16, 15)).toImage();
        int darkest = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 0) darkest = std::min(darkest, std::max({c.red(), c.green(), c.blue()}));
            }
        return darkest;
    };
    EXPECT_EQ(darkestOf(), 0);
    QPalette dark;
    dark.setColor(QPalette::Button, QColor(45, 45, 48));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    f.frame.toolBar()->setPalette(dark);
    QEvent change(QEvent::PaletteChange);
    QApplication::sendEvent(&f.frame, &change);
    EXPECT_GT(darkestOf(), 0);
    f.frame.toolBar()->setPalette(QPalette());
    QApplication::sendEvent(&f.frame, &change);
    EXPECT_EQ(darkestOf(), 0);
}

TEST(MainFrame, ToolbarButtonsShowTheirPromptInTheStatusBarAndAsTooltip) {
    Frame f;
    QToolBar* bar = f.frame.toolBar();
    EXPECT_EQ(bar->actions().size(), 15);
    EXPECT_TRUE(bar->isMovable() && bar->isFloatable());
    EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(f.frame.messagePaneText(), "Ready");

    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(f.frame.action(cmd::kMapAndImage)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Create map and display image");
    QTest::mouseMove(button);
    EXPECT_TRUE(waitFor([&] { return f.frame.messagePaneText() == "Create map and display image"; }))
        << f.frame.messagePaneText().toStdString();

    // A button without a prompt leaves the pane blank, not "Ready".
    QTest::mouseMove(bar->widgetForAction(f.frame.action(cmd::kDataSettingsButton)));
    EXPECT_TRUE(waitFor([&] { return f.frame.messagePaneText() == ""; }));
    QTest::mouseMove(f.frame.view());
    EXPECT_TRUE(waitFor([&] { return f.frame.messagePaneText() == "Ready"; }));
}

// Nothing polls the lock keys: where the X server tells their state the
// frame follows its reports, and elsewhere it shows nothing and looks again
// at nothing.
TEST(MainFrame, LockKeysLeaveNoTimerRunning) {
    Frame f;
    QTest::qWait(50);
    for (const QTimer* t : f.frame.findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive()) << t->metaObject()->className() << " every " << t->interval() << " ms";
    const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    EXPECT_EQ(f.frame.followsLockKeys(), x11);
    if (!x11) {
        EXPECT_EQ(f.frame.lockIndicatorTexts(), (QStringList{"", "", ""}));
    }
}

TEST(MainFrame, LockKeysFollowCapsLockOnX11) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    Frame f;
    ASSERT_TRUE(f.frame.followsLockKeys());
    auto caps = [&] { return f.frame.lockIndicatorTexts().value(0); };
    // Pressed as a user would, through the server; the window need not have
    // the keyboard.
    auto pressCapsLock = [] { return QProcess::execute("xdotool", {"key", "Caps_Lock"}) == 0; };
    const QStringList start = f.frame.lockIndicatorTexts();
    const QString before = caps();
    const QString toggled = before.isEmpty() ? QStringLiteral("CAP") : QString();
    ASSERT_TRUE(pressCapsLock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return caps() == toggled; }, 10000)) << caps().toStdString();
    ASSERT_TRUE(pressCapsLock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return caps() == before; }, 10000)) << caps().toStdString();
    // Num Lock and Scroll Lock were left alone throughout.
    EXPECT_EQ(f.frame.lockIndicatorTexts(), start);
}

TEST(MainFrame, ViewPaintsTheMapAndTakesClicks) {
    Frame f;
    f.loadExample();
    RasterSurface painted = f.frame.view()->paintToSurface();
    // The map's centre is colored, the view's margin is the window color.
    const Color centre = painted.pixel(400 + 256, 50 + 256);
    EXPECT_NE(centre, kWhite);
    EXPECT_EQ(painted.pixel(300, 700), kWhite);

    const QPoint inside = f.frame.view()->contentsRect().topLeft() + QPoint(656, 300);
    QTest::mouseClick(f.frame.view(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(f.s->pickValid, 1);
    EXPECT_EQ(f.s->pickMapX, 256);
    EXPECT_EQ(f.s->pickMapY, 262);
    // The grabbed widget shows what the display layer painted, every pixel
    // of it, and a second paint shows it again unchanged.
    const QImage shot = f.frame.view()->grab().toImage();
    const QColor c = shot.pixelColor(inside + QPoint(0, -40));
    EXPECT_EQ(rgbColor(c.red(), c.green(), c.blue()),
              f.frame.view()->paintToSurface().pixel(656, 260));
    const RasterSurface expected = f.frame.view()->paintToSurface();
    for (int pass = 0; pass < 2; ++pass) {
        const QImage client = f.frame.view()->grab(f.frame.view()->contentsRect()).toImage();
        const int w = std::min(client.width(), expected.width()), h = std::min(client.height(), expected.height());
        ASSERT_GT(w, 600);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb q = client.pixel(x, y);
                wrong += rgbColor(qRed(q), qGreen(q), qBlue(q)) != expected.pixel(x, y);
            }
        EXPECT_EQ(wrong, 0) << "pass " << pass;
    }
}

TEST(MainFrame, ReadoutFollowsThePointerOverTheMap) {
    Frame f;
    f.loadExample();
    f.frame.view()->repaint();
    const QPoint origin = f.frame.view()->contentsRect().topLeft();
    EXPECT_EQ(f.frame.readoutText(), "");
    QTest::mouseMove(f.frame.view(), origin + QPoint(656, 300));
    EXPECT_TRUE(waitFor([&] { return !f.frame.readoutText().isEmpty(); }));
    EXPECT_EQ(f.frame.readoutText().toStdString(), readoutText(*f.s, 656, 300));
    EXPECT_EQ(f.frame.readoutText().left(2), "x=");
    // The prompts keep their pane.
    EXPECT_EQ(f.frame.messagePaneText(), "Ready");
    QTest::mouseMove(f.frame.view(), origin + QPoint(100, 300));
    EXPECT_TRUE(waitFor([&] { return f.frame.readoutText().isEmpty(); }));
}

// A desktop theme with dark window colors, as a user may have set.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

// Sets the application's palette for the life of the object.
struct PaletteScope {
    QPalette saved = QApplication::palette();
    explicit PaletteScope(const QPalette& p) { QApplication::setPalette(p); }
    ~PaletteScope() { QApplication::setPalette(saved); }
};

// Edit > Copy and Ctrl+C: the clipboard holds the view's own pixels as a
// PNG, and the point box's text only while a box is shown.
TEST(MainFrame, CopyPutsTheViewAndThePointBoxOnTheClipboard) {
    Frame f;
    f.loadExample();
    f.frame.view()->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const auto clipboardPixels = [&](int& w, int& h, std::vector<Color>& pixels) {
        const QMimeData* data = clipboard->mimeData();
        if (!data || !data->hasFormat("image/png")) return false;
        testing::TempDir dir;
        const QByteArray png = data->data("image/png");
        std::ofstream(dir.file("clip.png"), std::ios::binary).write(png.constData(), png.size());
        return testing::readPng(dir.file("clip.png"), w, h, pixels);
    };
    const auto viewPixels = [&] {
        const RasterSurface view = f.frame.view()->paintToSurface();
        std::vector<Color> out;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) out.push_back(view.pixel(x, y));
        return out;
    };
    QTest::keyClick(f.frame.view(), Qt::Key_C, Qt::ControlModifier);
    int w = 0, h = 0;
    std::vector<Color> pixels;
    ASSERT_TRUE(clipboardPixels(w, h, pixels));
    EXPECT_EQ(QSize(w, h), f.frame.view()->contentsRect().size());
    EXPECT_TRUE(pixels == viewPixels());
    EXPECT_FALSE(clipboard->mimeData()->hasText());
    EXPECT_EQ(f.frame.messagePaneText().toStdString(), kViewCopied);

    const QPoint origin = f.frame.view()->contentsRect().topLeft();
    QTest::mouseClick(f.frame.view(), Qt::LeftButton, {}, origin + QPoint(700, 200));
    ASSERT_EQ(f.s->pickValid, 1);
    f.frame.action(cmd::kCopy)->trigger();
    ASSERT_TRUE(clipboardPixels(w, h, pixels));
    EXPECT_TRUE(pixels == viewPixels());
    const QStringList lines = clipboard->text().split('\n', Qt::SkipEmptyParts);
    std::vector<std::string> box;
    for (const QString& line : lines) box.push_back(line.toStdString());
    EXPECT_EQ(box, pointBoxLines(*f.s));
}

TEST(MainFrame, ExportedImageEqualsTheBatchRenderersPicture) {
    const struct {
        const char* theme;
        QPalette palette;
    } themes[] = {{"default", QApplication::palette()}, {"dark", darkPalette()}};
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.theme);
        PaletteScope scope(theme.palette);
        Frame f;
        f.loadExample();
        const QPoint origin = f.frame.view()->contentsRect().topLeft();
        QTest::mouseClick(f.frame.view(), Qt::LeftButton, {}, origin + QPoint(700, 200));
        testing::TempDir dir;
        ASSERT_TRUE(f.ui.saveViewImage(dir.file("window.png")));

        // The renderer with the same file, click and canvas.
        const QSize client = f.frame.view()->contentsRect().size();
        RenderServices io;
        io.errorLine = [](const std::string&) {};
        io.outputLine = [](const std::string&) {};
        io.encodePng = gridtint::encodePng;
        // Qt alone draws the batch side's texts: the window's built-in font
        // must give the very same pixels.
        RasterTextRenderer text;
        io.textRenderer = &text;
        const std::string canvas = std::to_string(client.width()) + "x" + std::to_string(client.height());
        const std::string examples = std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/";
        ASSERT_EQ(runBatchRender({"--config", examples + "default.gcnf", "--click", "700,200", "--canvas", canvas,
                                  "--output", dir.file("batch.png"), examples + "test3col.dat"},
                                 io),
                  kExitOk);
        int w1, h1, w2, h2;
        std::vector<Color> a, b;
        ASSERT_TRUE(testing::readPng(dir.file("window.png"), w1, h1, a));
        ASSERT_TRUE(testing::readPng(dir.file("batch.png"), w2, h2, b));
        EXPECT_EQ(w1, client.width());
        EXPECT_EQ(h1, client.height());
        ASSERT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        EXPECT_EQ(differing, 0u) << "of " << a.size() << " pixels, the exported view differs from the batch "
                                 << "renderer's picture";
        // The view on screen is the exported picture too.
        const QImage shot = f.frame.view()->grab(f.frame.view()->contentsRect()).toImage();
        const QColor paper = shot.pixelColor(300, 700);
        EXPECT_EQ(rgbColor(paper.red(), paper.green(), paper.blue()), b[700 * w2 + 300]);
    }
}

// Export image to an .svg name is the renderer's SVG of the same view, the
// same bytes but for cairo's numbering; a .pdf name gives a PDF; a folder that cannot be written keeps
// no file and the write says it failed.
TEST(MainFrame, ExportedDocumentsAreTheBatchRenderersDocuments) {
    Frame f;
    f.loadExample();
    const QPoint origin = f.frame.view()->contentsRect().topLeft();
    QTest::mouseClick(f.frame.view(), Qt::LeftButton, {}, origin + QPoint(700, 200));
    testing::TempDir dir;
    ASSERT_TRUE(f.ui.saveViewImage(dir.file("window.SVG")));
    ASSERT_TRUE(f.ui.saveViewImage(dir.file("window.pdf")));
    EXPECT_EQ(testing::TempDir::read(dir.file("window.pdf")).rfind("%PDF-", 0), 0u);

    const QSize client = f.frame.view()->contentsRect().size();
    RenderServices io;
    io.errorLine = [](const std::string&) {};
    io.outputLine = [](const std::string&) {};
    const BitmapTextRenderer metrics(builtInFont());
    io.textMetrics = &metrics;
    const std::string canvas = std::to_string(client.width()) + "x" + std::to_string(client.height());
    const std::string examples = std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/";
    ASSERT_EQ(runBatchRender({"--config", examples + "default.gcnf", "--click", "700,200", "--canvas", canvas,
                              "--output", dir.file("batch.svg"), examples + "test3col.dat"},
                             io),
              kExitOk);
    const std::string svg = testing::TempDir::read(dir.file("window.SVG"));
    EXPECT_NE(svg.find("<svg "), std::string::npos);
    // cairo numbers its surfaces and images through the process's life.
    auto numbered = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            bool dropped = false;
            for (const char* word : {"image", "surface", "clip", "mask", "pattern"}) {
                const std::size_t n = std::strlen(word);
                if (text.compare(i, n, word) != 0) continue;
                std::size_t end = i + n;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                if (end == i + n) continue;
                out.append(word);
                i = end;
                dropped = true;
                break;
            }
            if (!dropped) out.push_back(text[i++]);
        }
        return out;
    };
    EXPECT_TRUE(numbered(svg) == numbered(testing::TempDir::read(dir.file("batch.svg"))));

    // A folder that does not exist cannot take the temporary.
    const std::string missing = dir.file("no/such/folder/view.svg");
    EXPECT_FALSE(f.ui.saveViewImage(missing));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

QImage clientShot(CChildView* view) { return view->grab(view->contentsRect()).toImage(); }

// What the window itself holds of the view's client area, after the
// repaints asked for: the picture Qt would put on the screen.
QImage windowShot(CMainFrame& frame) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    CChildView* view = frame.view();
    const QRect client = view->contentsRect().translated(view->mapTo(&frame, QPoint(0, 0)));
    return frame.screen()->grabWindow(frame.winId()).toImage().copy(client);
}

// Pixels of shot that are not the view painted anew from the state.
int differingFromTheState(CChildView* view, const QImage& shot) {
    const RasterSurface expected = view->paintToSurface();
    EXPECT_EQ(std::make_pair(shot.width(), shot.height()), std::make_pair(expected.width(), expected.height()));
    int wrong = 0;
    for (int y = 0; y < std::min(shot.height(), expected.height()); ++y)
        for (int x = 0; x < std::min(shot.width(), expected.width()); ++x) {
            const QRgb q = shot.pixel(x, y);
            wrong += rgbColor(qRed(q), qGreen(q), qBlue(q)) != expected.pixel(x, y);
        }
    return wrong;
}

// The view paints into the window's own buffer and repaints only what a
// change may touch: each picture is there whole, with nothing left of a
// larger one before it, and a hold still shows the last one.
TEST(MainFrame, TheWindowHoldsEachPictureAndNothingOfTheOneBefore) {
    Frame f;
    f.loadExample();
    CChildView* view = f.frame.view();
    f.ui.invalidate();
    EXPECT_EQ(differingFromTheState(view, windowShot(f.frame)), 0);

    // Without its scale the picture is narrower.
    const int wide = [&] { int w = 0, h = 0; canvasSizeFor(*f.s, w, h); return w; }();
    f.s->showScale = 0;
    const int narrow = [&] { int w = 0, h = 0; canvasSizeFor(*f.s, w, h); return w; }();
    ASSERT_LT(narrow, wide);
    // A grab meanwhile paints elsewhere: the window still holds the scale.
    [[maybe_unused]] const QPixmap grabbed = view->grab();
    f.ui.invalidate();
    const QImage smaller = windowShot(f.frame);
    EXPECT_EQ(differingFromTheState(view, smaller), 0);

    // Under a hold the state may change; the window keeps the last picture.
    {
        const CChildView::Hold hold(view);
        f.s->showScale = 1;
        view->update();
        EXPECT_EQ(windowShot(f.frame), smaller);
    }
    EXPECT_EQ(differingFromTheState(view, windowShot(f.frame)), 0);
}

// At a fractional scale the border's device pixels reach into the client
// area's: a repaint of the picture alone must not cut through the border.
// Runs where the scale is fractional (ctest runs it with QT_SCALE_FACTOR=1.5).
TEST(MainFrame, AFractionalScaleKeepsTheBorderThroughAPartialRepaint) {
    Frame f;
    const qreal ratio = f.frame.devicePixelRatioF();
    if (ratio == std::floor(ratio)) GTEST_SKIP() << "needs a fractional scale, such as QT_SCALE_FACTOR=1.5";
    f.loadExample();
    // The window's buffer in device pixels (offscreen keeps it between
    // paints; a grab of the screen would be cut to the window's logical size).
    const auto windowImage = [&] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QPaintDevice* store = f.frame.backingStore()->paintDevice();
        EXPECT_TRUE(store && store->devType() == QInternal::Image);
        return store && store->devType() == QInternal::Image ? static_cast<QImage*>(store)->copy() : QImage();
    };
    f.frame.view()->repaint();  // all of it, the border too
    const QImage before = windowImage();
    f.s->showScale = 0;  // a narrower picture, the paper beyond it as it was
    f.ui.invalidate();
    const QImage after = windowImage();
    // The view's outline in the window's device pixels.
    CChildView* view = f.frame.view();
    const QRect outline(view->mapTo(&f.frame, QPoint(0, 0)), view->size());
    const auto device = [&](int v) { return static_cast<int>(std::floor(v * ratio)); };
    const int top = device(outline.top()), left = device(outline.left());
    const int right = std::min(device(outline.right() + 1), after.width()), edge = device(outline.top() + 1) + 1;
    int cut = 0;
    for (int y = top; y < edge; ++y)
        for (int x = left; x < right; ++x) cut += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(cut, 0) << "pixels of the top border changed";
}

TEST(MainFrame, APaintWhileAStageRunsShowsTheLastPicture) {
    Frame f;
    f.loadExample();
    CChildView* view = f.frame.view();
    // A pick, so that the point box reads the grid.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->contentsRect().topLeft() + QPoint(700, 200));
    ASSERT_EQ(f.s->pickValid, 1);
    view->repaint();
    const QImage before = clientShot(view);

    // The binned load empties the grid and then reads the file, letting the
    // window repaint as the read goes on: a file long enough to report its
    // progress, the example's records followed by blank lines. Its question
    // once the points are placed is answered No, which leaves the grid
    // unrepaired.
    testing::TempDir dir;
    {
        std::ofstream out(dir.file("long.dat"), std::ios::binary);
        out << testing::TempDir::read(f.s->dataFileName) << std::string(std::size_t{40} << 20, '\n');
    }
    f.s->dataFileName = dir.file("long.dat");
    std::vector<QImage> during;
    f.ui.onProgress = [&](int percent) {
        if (percent >= 0) during.push_back(clientShot(view));
    };
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                during.push_back(clientShot(view));
                box->done(QMessageBox::No);
            }
    });
    answer.start(10);
    {
        // As the frame holds the view around every command it runs.
        const CChildView::Hold hold(view);
        [[maybe_unused]] const auto loaded = loadGridBinned(*f.s, f.ui);
    }
    answer.stop();
    ASSERT_GE(during.size(), 2u) << "a paint while reading and one under the question";
    for (const QImage& shot : during) EXPECT_TRUE(shot == before);

    // Once the stage has ended, the view shows the state again: no image.
    EXPECT_EQ(imageReady(*f.s), 0);
    EXPECT_FALSE(clientShot(view) == before);
}

// Clicks what lies on the screen at the middle of widget, as the window
// system would: the press goes to the window there, and Qt hands it on
// unless a modal dialog blocks that window.
void clickOnScreenAt(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QWidget* hit = QApplication::widgetAt(at);
    ASSERT_NE(hit, nullptr);
    QWindow* window = hit->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(at));
}

// The Open chain on a file of 300 MB, its settings accepted with Return in
// the real settings dialog: while the survey reads, with that dialog still
// in front, the view shows the picture from before and the Cancel button
// beside the progress, and the window takes, through the window system's
// own path for keys, an Escape that stops the read ("Reading was
// cancelled.", the settings dialog stays open and Escape closes it), or
// the close box (the window's close) that ends the program once the chain
// has unwound, nobody asked anything more. No pointer positions on the
// screen are used, so that it runs on every platform (offscreen, xcb,
// wayland). The read is held at its first progress report until stopped.
TEST(MainFrame, ALongReadTakesEscapeAndTheCloseBoxThroughTheWindowSystem) {
    testing::TempDir dir;
    const std::string big = dir.file("big.dat");
    {
        std::ofstream out(big, std::ios::binary);
        out << "x y z\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n";
        const std::string lines(std::size_t{1} << 20, '\n');
        for (int mb = 0; mb < 300; ++mb) out << lines;
    }
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Escape");
        Frame f;
        f.loadExample();
        f.frame.runChain([] {});
        CChildView* view = f.frame.view();
        view->repaint();
        const QImage before = clientShot(view);
        const QString title = f.frame.windowTitle();
        // The last picture, not the preview of the file's samples.
        f.ui.previewFrom = -1;
        f.ui.holdFile = QString::fromStdString(dir.write("hold", ""));

        std::vector<std::string> boxes;
        bool accepted = false, stopped = false, closedSettings = false;
        QImage midRead;
        // A key runs the dialog's handler, and the chain in it, before it
        // returns; a timer is not let in again while its own turn runs.
        auto later = [](QWindow* window, Qt::Key key) {
            QTimer::singleShot(0, window, [window, key] { QTest::keyClick(window, key); });
        };
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
                return;
            }
            if (!modal || modal->windowTitle() != "Data file settings" || !modal->windowHandle()) return;
            if (!accepted) {
                accepted = true;
                later(modal->windowHandle(), Qt::Key_Return);
            } else if (!stopped && f.ui.reading() && f.frame.cancelButton()->isVisible()) {
                stopped = true;
                midRead = clientShot(view);
                if (closeBox)
                    f.frame.close();
                else
                    later(modal->windowHandle(), Qt::Key_Escape);
            } else if (stopped && !f.ui.reading() && !closedSettings && !f.ui.quitting()) {
                // The failed survey left the settings open.
                closedSettings = true;
                later(modal->windowHandle(), Qt::Key_Escape);
            }
        });
        user.start(5);
        bool opened = true;
        OpenOptions o;
        o.path = big;
        f.frame.runChain([&](Ui& ui) { opened = openDataFile(*f.s, ui, o); });
        user.stop();
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(midRead == before) << "the picture from before the read";
        EXPECT_FALSE(f.ui.reading());
        EXPECT_EQ(f.frame.windowTitle(), title);
        if (closeBox) {
            EXPECT_TRUE(f.ui.quitting());
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            EXPECT_FALSE(QApplication::activeModalWidget()) << "the settings dialog went with the chain";
            // The program ends now: this process has no later test to run.
            break;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Reading was cancelled."});
        EXPECT_TRUE(closedSettings);
        EXPECT_FALSE(f.frame.cancelButton()->isVisible());
        EXPECT_TRUE(clientShot(view) == before);
    }
}

// A long read stopped from the window: by a click on the Cancel button
// beside the progress, also while the dialog the read runs from blocks the
// window, or by Escape. The stage ends with "Reading was cancelled.", the
// picture and the title stay those of the file loaded before, and a click
// on the map meanwhile is dropped, not kept for later. The read is held at
// its first progress report until stopped, so that it cannot end first.
TEST(MainFrame, TheCancelButtonAndEscapeStopALongRead) {
    struct Case {
        const char* name;
        bool escape;
        bool dialogInFront;
    };
    for (const Case c : {Case{"Cancel button", false, false}, Case{"Escape", true, false},
                         Case{"Cancel button behind a dialog", false, true}}) {
        SCOPED_TRACE(c.name);
        Frame f;
        // Its bottom right corner on the screen, the Cancel button with it.
        const QPoint corner = f.frame.screen()->availableGeometry().bottomRight() - QPoint(20, 20);
        f.frame.move(f.frame.pos() + corner - f.frame.frameGeometry().bottomRight());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame.frameGeometry().bottomRight() == corner; }, 20000));
        f.loadExample();
        f.frame.runChain([] {});
        const QString title = f.frame.windowTitle();
        EXPECT_EQ(title, "test3col.dat - gridtint");
        CChildView* view = f.frame.view();
        view->repaint();
        const QImage before = clientShot(view);

        testing::TempDir dir;
        {
            std::ofstream out(dir.file("long.dat"), std::ios::binary);
            out << testing::TempDir::read(f.s->dataFileName) << std::string(std::size_t{80} << 20, '\n');
        }
        f.s->dataFileName = dir.file("long.dat");
        f.ui.holdFile = QString::fromStdString(dir.write("hold", ""));
        std::vector<std::string> boxes;
        bool stopped = false;
        std::chrono::steady_clock::time_point giveUp;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    boxes.push_back(box->text().toStdString());
                    box->done(QMessageBox::Ok);
                }
            if (stopped && f.ui.reading() && std::chrono::steady_clock::now() > giveUp) {
                // Not stopped: let the read run to its end and the checks say so.
                std::filesystem::remove(f.ui.holdFile.toStdString());
                return;
            }
            if (stopped || !f.ui.reading()) return;
            QWidget* cancel = f.frame.cancelButton();
            if (!cancel->isVisible()) return;
            // What the user sees there is a Cancel button.
            auto* seen = qobject_cast<QPushButton*>(QApplication::widgetAt(cancel->mapToGlobal(cancel->rect().center())));
            EXPECT_TRUE(seen && seen->text() == "Cancel") << "at the Cancel button's place";
            stopped = true;
            giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            QTest::mouseClick(view, Qt::LeftButton, {}, view->contentsRect().topLeft() + QPoint(700, 200));
            if (c.escape)
                QTest::keyClick(&f.frame, Qt::Key_Escape);
            else
                clickOnScreenAt(cancel);
        });
        user.start(5);
        StageResult surveyed = StageResult::Done;
        {
            // As the settings dialog stays open in front while its OK reads.
            QDialog settings(&f.frame);
            settings.setModal(true);
            settings.resize(200, 100);
            if (c.dialogInFront) settings.show();
            f.frame.runChain([&](Ui& ui) { surveyed = surveyDataFile(*f.s, ui); });
        }
        user.stop();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(surveyed, StageResult::Failed);
        EXPECT_EQ(boxes, std::vector<std::string>{"Reading was cancelled."});
        EXPECT_FALSE(f.frame.cancelButton()->isVisible());
        EXPECT_FALSE(f.ui.reading());
        EXPECT_EQ(f.s->pickValid, 0);
        EXPECT_EQ(f.frame.windowTitle(), title);
        EXPECT_TRUE(clientShot(view) == before);
    }
}

TEST(MainFrame, StatusNotesShowInTheMessagePane) {
    Frame f;
    f.loadExample();
    testing::TempDir dir;
    f.ui.showStatus("Saved " + dir.file("v.png"));
    EXPECT_EQ(f.frame.messagePaneText().toStdString(), "Saved " + dir.file("v.png"));
    f.ui.showStatus("");
    EXPECT_EQ(f.frame.messagePaneText(), "Ready");
}

// A preview takes the place of the last picture while the view is held,
// painted at the client's size, and goes when withdrawn or when the hold
// ends; outside a hold it is never shown.
TEST(MainFrame, APreviewShowsUnderTheHoldUntilWithdrawnOrTheHoldEnds) {
    Frame f;
    f.loadExample();
    CChildView* view = f.frame.view();
    view->repaint();
    const QImage before = clientShot(view);
    const Color red = rgbColor(255, 0, 0);
    QSize asked;
    auto redPage = [&](int width, int height, TextRenderer*) {
        asked = QSize(width, height);
        return RasterSurface(width, height, red);
    };
    auto allRed = [&](const QImage& shot) {
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                if (shot.pixelColor(x, y) != QColor(255, 0, 0)) return false;
        return true;
    };

    f.ui.showPreview(redPage);
    EXPECT_TRUE(clientShot(view) == before);
    f.ui.showPreview({});
    {
        const CChildView::Hold hold(view);
        f.ui.showPreview(redPage);
        const QImage shown = clientShot(view);
        EXPECT_TRUE(allRed(shown));
        EXPECT_EQ(asked, shown.size());
        f.ui.showPreview({});
        EXPECT_TRUE(clientShot(view) == before);
        f.ui.showPreview(redPage);
        EXPECT_TRUE(allRed(clientShot(view)));
    }
    EXPECT_TRUE(clientShot(view) == before);
}

// Before any picture, a held view shows white paper while dialogs wait for
// the user (the start-up open's two), and says "Reading..." only while a
// read runs; the window is repainted as the read begins and ends.
TEST(MainFrame, APageBeforeAnyPictureSaysReadingOnlyWhileAReadRuns) {
    AppState s;
    QtUi ui;
    CChildView view(s, ui, nullptr);
    view.resize(300, 200);
    // Held from before its first paint, as the window is at start.
    const CChildView::Hold hold(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect client = view.contentsRect();
    RasterSurface white(client.width(), client.height());
    RasterSurface reading(client.width(), client.height());
    ViewTextRenderer text;
    text.drawText(reading, 10, 10, "Reading...");
    auto shows = [&](const RasterSurface& page) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QImage shot = view.screen()->grabWindow(view.winId()).toImage().copy(client);
        if (shot.size() != QSize(page.width(), page.height())) return false;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (rgbColor(c.red(), c.green(), c.blue()) != page.pixel(x, y)) return false;
            }
        return true;
    };
    EXPECT_TRUE(shows(white)) << "while a dialog waits";
    view.readProgress(0);
    EXPECT_TRUE(shows(reading)) << "as the read begins";
    view.readProgress(40);
    EXPECT_TRUE(shows(reading)) << "while it runs";
    view.readProgress(-1);
    EXPECT_TRUE(shows(white)) << "after it, while the next dialog waits";
}

TEST(MainFrame, CommandsRunTheirChainsAndExitCloses) {
    Frame f;
    f.loadExample();
    f.frame.runCommand(cmd::kGrayscale);
    EXPECT_EQ(f.s->displayMode, 2);
    f.frame.action(cmd::kNextRgbOrder)->trigger();
    EXPECT_EQ(f.s->rgbOrder, 1);
    f.frame.action(cmd::kExit)->trigger();
    EXPECT_FALSE(f.frame.isVisible());
}

TEST(MainFrame, WheelDragKeysAndHomeMoveTheViewWindow) {
    Frame f;
    f.loadExample();
    CChildView* view = f.frame.view();
    view->repaint();
    const std::vector<double> whole{f.s->viewX1, f.s->viewX2, f.s->viewY1, f.s->viewY2};
    auto window = [&f] { return std::vector<double>{f.s->viewX1, f.s->viewX2, f.s->viewY1, f.s->viewY2}; };
    const QPoint origin = view->contentsRect().topLeft();
    const QPoint over = origin + QPoint(500, 200);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(over), view->mapToGlobal(QPointF(over)), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    };
    wheel(240);
    EXPECT_LT(f.s->viewX2 - f.s->viewX1, (whole[1] - whole[0]) / 1.5);
    EXPECT_EQ(imageReady(*f.s), 1);
    const std::vector<double> zoomed = window();
    // A small press and release is still the click; a longer drag pans.
    QTest::mousePress(view, Qt::LeftButton, {}, over);
    QTest::mouseRelease(view, Qt::LeftButton, {}, over + QPoint(2, 1));
    EXPECT_EQ(f.s->pickValid, 1);
    EXPECT_EQ(window(), zoomed);
    QTest::mousePress(view, Qt::LeftButton, {}, over);
    QTest::mouseMove(view, over + QPoint(30, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(over + QPoint(60, 20)), view->mapToGlobal(QPointF(over + QPoint(60, 20))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, over + QPoint(60, 20));
    EXPECT_LT(f.s->viewX1, zoomed[0]);
    const std::vector<double> panned = window();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_GT(f.s->viewX1, panned[0]);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(window(), whole);
    f.frame.action(cmd::kZoomIn)->trigger();
    EXPECT_LT(f.s->viewX2 - f.s->viewX1, whole[1] - whole[0]);
    f.frame.action(cmd::kWholeMap)->trigger();
    EXPECT_EQ(window(), whole);
    // Ctrl and a drag zoom to the rectangle drawn.
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, over);
    QMouseEvent band(QEvent::MouseMove, QPointF(over + QPoint(100, 80)), view->mapToGlobal(QPointF(over + QPoint(100, 80))),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view, &band);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, over + QPoint(100, 80));
    EXPECT_NEAR(f.s->viewX2 - f.s->viewX1, (whole[1] - whole[0]) * 100 / f.s->mapWidth, 1e-9);
    EXPECT_EQ(f.frame.action(cmd::kOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(f.frame.action(cmd::kExportImage)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(f.frame.action(cmd::kExit)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
}

// The histories through the window's own keys: Ctrl+Z and Ctrl+Shift+Z over
// a toolbar toggle, Alt+Left and Alt+Right over a wheel zoom and a drag;
// each item is usable only while it has a step, and another file clears
// both.
TEST(MainFrame, UndoRedoBackAndForwardFromTheKeyboard) {
    Frame f;
    f.frame.runChain([&] { f.loadExample(); });
    CChildView* view = f.frame.view();
    view->setFocus();
    view->repaint();
    auto window = [&f] { return viewWindow(*f.s); };
    auto usable = [&f] {
        return std::vector<bool>{f.frame.action(cmd::kUndo)->isEnabled(), f.frame.action(cmd::kRedo)->isEnabled(),
                                 f.frame.action(cmd::kViewBack)->isEnabled(),
                                 f.frame.action(cmd::kViewForward)->isEnabled()};
    };
    EXPECT_EQ(usable(), (std::vector<bool>{false, false, false, false}));
    const DataWindow whole = window();
    // Nothing to go back to: the arrow with Alt does not pan either.
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window(), whole);

    const int smoothing = f.s->smoothing;
    const std::vector<Color> before(f.s->imageGrid.data(), f.s->imageGrid.data() + f.s->imageGrid.rows() * f.s->imageGrid.cols());
    f.frame.action(cmd::kSmoothing)->trigger();
    EXPECT_NE(f.s->smoothing, smoothing);
    EXPECT_EQ(usable(), (std::vector<bool>{true, false, false, false}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.s->smoothing, smoothing);
    const std::vector<Color> after(f.s->imageGrid.data(), f.s->imageGrid.data() + f.s->imageGrid.rows() * f.s->imageGrid.cols());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(usable(), (std::vector<bool>{false, true, false, false}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(f.s->smoothing, smoothing);

    const QPoint over = view->contentsRect().topLeft() + QPoint(500, 200);
    QWheelEvent e(QPointF(over), view->mapToGlobal(QPointF(over)), {}, {0, 240}, Qt::NoButton, {},
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
    const DataWindow zoomed = window();
    ASSERT_FALSE(zoomed == whole);
    // A drag is one step, however many moves it takes.
    QTest::mousePress(view, Qt::LeftButton, {}, over);
    for (int x : {20, 40, 60}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(over + QPoint(x, 20)), view->mapToGlobal(QPointF(over + QPoint(x, 20))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, over + QPoint(60, 20));
    const DataWindow panned = window();
    ASSERT_FALSE(panned == zoomed);
    EXPECT_EQ(usable(), (std::vector<bool>{true, false, true, false}));
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window(), zoomed);
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window(), whole);
    EXPECT_EQ(usable(), (std::vector<bool>{true, false, false, true}));
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window(), zoomed);
    // Undo of a setting leaves the view where it is.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window(), zoomed);

    // Following the file keeps the settings' steps while the survey stays,
    // and ends them once the file has grown: an older step would read it
    // with the survey of its day.
    f.frame.action(cmd::kInvert)->trigger();
    ASSERT_TRUE(f.frame.action(cmd::kUndo)->isEnabled());
    f.frame.runChain([] {}, CMainFrame::Record::FileFollowed);
    EXPECT_TRUE(f.frame.action(cmd::kUndo)->isEnabled());
    f.frame.runChain([&] { f.s->dataCount += 1; }, CMainFrame::Record::FileFollowed);
    EXPECT_FALSE(f.frame.action(cmd::kUndo)->isEnabled());

    testing::TempDir dir;
    const std::string other = dir.file("other.dat");
    std::filesystem::copy_file(std::string(std::getenv("GRIDTINT_SOURCE_DIR")) + "/examples/test3col.dat", other);
    f.frame.runChain([&] {
        HeadlessUi headless;
        OpenOptions o;
        o.path = other;
        ASSERT_TRUE(openDataFile(*f.s, headless, o));
    });
    EXPECT_EQ(usable(), (std::vector<bool>{false, false, false, false}));
}

// The switches show the settings they stand for, however those changed:
// the switch itself, Undo, a configuration loaded.
TEST(MainFrame, SwitchesStayInStepWithTheSettings) {
    Frame f;
    f.frame.runChain([&] { f.loadExample(); });
    const auto shown = [&] {
        return std::vector<bool>{f.frame.action(cmd::kSmoothing)->isChecked(), f.frame.action(cmd::kInvert)->isChecked(),
                                 f.frame.action(cmd::kGrayscale)->isChecked(),
                                 f.frame.action(cmd::kShadeToggle)->isChecked()};
    };
    const auto settings = [&] {
        return std::vector<bool>{f.s->smoothing != 0, f.s->invertLevels != 0, f.s->displayMode == 2, f.s->shading != 0};
    };
    for (int id : {cmd::kSmoothing, cmd::kInvert, cmd::kGrayscale, cmd::kShadeToggle})
        EXPECT_TRUE(f.frame.action(id)->isCheckable()) << id;
    EXPECT_EQ(shown(), settings());
    for (int id : {cmd::kSmoothing, cmd::kInvert, cmd::kGrayscale, cmd::kShadeToggle, cmd::kUndo, cmd::kUndo}) {
        f.frame.action(id)->trigger();
        EXPECT_EQ(shown(), settings()) << id;
    }
    // Grayscale is a mode, not a switch: a second press leaves it on.
    f.frame.action(cmd::kGrayscale)->trigger();
    f.frame.action(cmd::kGrayscale)->trigger();
    EXPECT_EQ(f.s->displayMode, 2);
    EXPECT_TRUE(f.frame.action(cmd::kGrayscale)->isChecked());

    testing::TempDir dir;
    f.s->configFileName = dir.file("inverted.gcnf");
    f.s->invertLevels = 1 - f.s->invertLevels;
    f.s->smoothing = 1 - f.s->smoothing;
    ASSERT_EQ(writeConfig(*f.s), StageResult::Done);
    f.s->invertLevels = 1 - f.s->invertLevels;
    f.s->smoothing = 1 - f.s->smoothing;
    f.frame.runChain([&] {
        HeadlessUi headless;
        headless.scriptFiles({dir.file("inverted.gcnf")});
        runCommand(cmd::kLoadConfig, *f.s, headless);
    });
    EXPECT_EQ(shown(), settings());

    // The button without a prompt has a name for its tooltip all the same.
    auto* button = qobject_cast<QToolButton*>(f.frame.toolBar()->widgetForAction(f.frame.action(cmd::kDataSettingsButton)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Data settings");
}

// View > Profile pane brings a closed pane back, and its check mark says
// whether the pane is there; View > Pick with keyboard picks without the
// mouse.
TEST(MainFrame, ProfilePaneItemAndKeyboardPick) {
    Frame f;
    f.loadExample();
    f.frame.view()->repaint();
    QAction* pane = f.frame.action(cmd::kProfilePane);
    QDockWidget* dock = f.frame.profileDock();
    EXPECT_TRUE(pane->isCheckable());
    EXPECT_FALSE(pane->isChecked());
    pane->trigger();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(pane->isChecked());
    dock->close();
    EXPECT_FALSE(pane->isChecked());
    pane->trigger();
    EXPECT_FALSE(dock->isHidden());
    pane->trigger();
    EXPECT_TRUE(dock->isHidden());

    CChildView* view = f.frame.view();
    f.frame.action(cmd::kKeyboardPick)->trigger();
    ASSERT_TRUE(view->keyboardPicking());
    EXPECT_TRUE(view->hasFocus());
    const QPoint middle(f.s->mapLeft + f.s->mapWidth / 2, f.s->mapTop + f.s->mapHeight / 2);
    EXPECT_EQ(view->crossHair(), middle);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint by;
    } moves[] = {{Qt::Key_Right, {}, {1, 0}}, {Qt::Key_Down, {}, {0, 1}}, {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
                 {Qt::Key_Up, Qt::ShiftModifier, {0, -10}}};
    QPoint at = middle;
    const DataWindow window = viewWindow(*f.s);
    for (const auto& m : moves) {
        QTest::keyClick(view, m.key, m.modifiers);
        at += m.by;
        EXPECT_EQ(view->crossHair(), at);
    }
    // The arrows moved the cross-hair, not the map.
    EXPECT_EQ(viewWindow(*f.s), window);
    EXPECT_FALSE(f.frame.readoutText().isEmpty());
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(f.s->pickValid, 1);
    EXPECT_EQ(QPoint(f.s->pickScreenX, f.s->pickScreenY), at);
    // Far beyond the map's edge the cross-hair stops on it.
    for (int i = 0; i < 60; ++i) QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->crossHair().x(), f.s->mapLeft + f.s->mapWidth - 1);
    // P at two places draws the profile line between them, and the pane
    // shows its profile.
    EXPECT_FALSE(view->hasProfileLine());
    QTest::keyClick(view, Qt::Key_P);
    for (int i = 0; i < 20; ++i) QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_P);
    EXPECT_TRUE(view->hasProfileLine());
    view->repaint();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_FALSE(f.frame.profilePane()->profile().samples.empty());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->keyboardPicking());
    f.frame.action(cmd::kZoomIn)->trigger();
    const DataWindow zoomed = viewWindow(*f.s);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FALSE(viewWindow(*f.s) == zoomed);  // the arrows pan again
}

TEST(MainFrame, ScrollBarsReachALargePictureAndFitToWindowSizesTheMap) {
    Frame f;
    f.loadExample();
    QScrollArea* scroll = f.frame.scrollArea();
    EXPECT_FALSE(f.frame.action(cmd::kFitToWindow)->isChecked());
    f.frame.resize(700, 500);
    f.frame.view()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.s->mapWidth, 512);

    f.frame.action(cmd::kFitToWindow)->trigger();
    f.frame.view()->repaint();
    QApplication::processEvents();
    int w = 0, h = 0;
    canvasSizeFor(*f.s, w, h);
    const QSize room = scroll->viewport()->size();
    EXPECT_LE(w + 2, room.width());
    EXPECT_LE(h + 2, room.height());
    EXPECT_LT(f.s->mapWidth, 512);
    EXPECT_EQ(imageReady(*f.s), 1);
    // It follows the window.
    const int before = f.s->mapWidth;
    f.frame.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_GT(f.s->mapWidth, before);

    // Too low for the scale beside any map, the scale runs as long as the
    // map; it gets its length back as the window grows again.
    f.frame.resize(1000, 330);
    QApplication::processEvents();
    EXPECT_LT(f.s->scaleLength, 250);
    EXPECT_EQ(f.s->scaleLength, f.s->mapHeight);
    canvasSizeFor(*f.s, w, h);
    EXPECT_LE(h + 2, scroll->viewport()->size().height());
    f.frame.resize(1200, 1000);
    QApplication::processEvents();
    EXPECT_EQ(f.s->scaleLength, 250);
}

}  // namespace
}  // namespace gridtint::qt
