// SPDX-License-Identifier: GPL-3.0-or-later
// Times the window's chain from the "Data" dialog's OK to the painted map
// on Qt itself (the offscreen platform): the main frame, its view and the
// Qt Ui run the Open command as the window runs it, with the dialogs
// accepted in memory instead of on screen. Beside it, the renderer's same
// stages in this process on a headless Ui: the same chain from the same
// OK (load, color range, map, image) and one paint of its canvas with the
// built-in font. Both start at the OK after a survey of their own; the
// window's time ends with the update in which the view painted the map.
//
// For a file of kPreviewFromBytes or more it also times the first picture:
// from the "Data file settings" OK (the survey's start) to the preview
// painted in the view.
//
// Usage: bench_window_qt [RUNS] FILE...   (default 5 runs; x y z lines with
// one header line, as bench/peers/gen_xyz.py writes them). With BENCH_DETAIL
// set in the environment each window run also tells on standard error when
// its stages ended and its paint began. BENCH_ONLY=window or
// BENCH_ONLY=renderer runs that side alone (after the renderer's warm-up
// run), so that the process's peak memory (/usr/bin/time -f %M) is that
// side's; BENCH_DETAIL then also tells the memory at each stage.
// BENCH_NO_PREVIEW gives the window no preview, to weigh what it holds.
#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "platform/bitmap_text.h"
#include "platform/headless_ui.h"
#include "platform/text_drawer.h"
#include "qt/child_view.h"
#include "qt/main_frame.h"
#include "qt/qt_ui.h"
#include "shell/dlg_data.h"
#include "shell/dlg_fdata_set.h"
#include "shell/open_data_file.h"
#include "shell/sample_preview.h"
#include "state/app_state.h"
#include "state/config.h"

namespace {

using Clock = std::chrono::steady_clock;

// The process's resident memory now, and its peak so far, in MiB, for the
// BENCH_DETAIL lines.
void tellMemory(const char* when) {
    if (!std::getenv("BENCH_DETAIL")) return;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    long rss = 0, peak = 0;
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "VmRSS: %ld", &rss);
        std::sscanf(line, "VmHWM: %ld", &peak);
    }
    std::fclose(f);
    std::fprintf(stderr, "  %-28s resident %7.1f MiB, peak %7.1f MiB\n", when, rss / 1024.0, peak / 1024.0);
}
double msBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void dataSettings(gridtint::AppState& s) {
    s.columnCount = 3;
    s.xColumn = 1;
    s.yColumn = 2;
    s.zColumn = 3;
    s.headerLines = 1;
    s.autoProcess = 1;
}

// The window's Ui with the dialogs pressed in memory: their handlers run
// against this Ui, as they do on screen, so the survey and the load report
// their progress to the window and let it repaint.
class PressingUi : public gridtint::qt::QtUi {
public:
    Clock::time_point settingsOk, dataOk, previewShown;
    bool previewed = false;
    gridtint::DialogResult runModal(gridtint::Dialog& dialog) override {
        dialog.resetEnd();
        dialog.attachUi(*this);
        dialog.onOpen();
        if (dynamic_cast<gridtint::DlgData*>(&dialog)) {
            // On screen the dialog's own event loop runs the repaints that
            // the survey's end left (the progress bar gone from the status
            // bar, the view let go) before the user can press OK.
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            dataOk = Clock::now();
            tellMemory("window: Data dialog");
        }
        if (dynamic_cast<gridtint::DlgFdataSet*>(&dialog)) {
            settingsOk = Clock::now();
            tellMemory("window: settings OK");
        }
        // As the dialog's window presses a button: its handler (the
        // settings' OK surveys the file) runs as a chain, off this thread.
        runChain([&](gridtint::Ui& chainUi) {
            dialog.attachUi(chainUi);
            dialog.OnOK();
        });
        dialog.attachUi(*this);
        if (!dialog.ended()) dialog.OnCancel();
        return dialog.result();
    }
    // A box would wait for a user; the bench reports it and goes on.
    gridtint::Answer messageBox(const std::string& text, gridtint::Buttons buttons) override {
        std::fprintf(stderr, "bench_window_qt: message \"%s\"\n", text.c_str());
        return buttons == gridtint::Buttons::YesNo ? gridtint::Answer::Yes : gridtint::Answer::Ok;
    }
    void showPreview(PreviewPaint paint) override {
        const bool shown = static_cast<bool>(paint);
        QtUi::showPreview(std::move(paint));  // painted at once
        if (shown) {
            previewShown = Clock::now();
            tellMemory("window: preview shown");
            previewed = true;
        }
    }
};

// Counts the view's paints of the state: those after its hold has ended.
class PaintCount : public QObject {
public:
    explicit PaintCount(gridtint::qt::CChildView* view) : view_(view) {}
    int paints = 0;
    Clock::time_point lastPaint;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !view_->held()) {
            ++paints;
            lastPaint = Clock::now();
        }
        return false;
    }

private:
    gridtint::qt::CChildView* view_;
};

// The frame, telling when the update that painted the view ended: the
// picture is then in the window and handed to the screen. What the event
// loop does after it (the status bar's repaint, memory let go) no longer
// holds the map up.
class TimedFrame : public gridtint::qt::CMainFrame {
public:
    using CMainFrame::CMainFrame;
    PaintCount* count = nullptr;
    int paintsBefore = 0;
    Clock::time_point synced;
    bool painted = false;

protected:
    bool event(QEvent* e) override {
        const bool handled = CMainFrame::event(e);
        if (e->type() == QEvent::UpdateRequest && count && !painted && count->paints > paintsBefore) {
            synced = Clock::now();
            painted = true;
        }
        return handled;
    }
};

struct WindowTimes {
    double chain = 0, stages = 0, preview = -1, survey = 0;
};

bool windowChain(const std::string& file, WindowTimes& t) {
    using namespace gridtint;
    auto s = std::make_unique<AppState>();
    PressingUi ui;
    if (std::getenv("BENCH_NO_PREVIEW")) ui.previewFrom = 1LL << 62;
    HeadlessUi quiet;  // the start-up warnings of a folder without a configuration
    startUp(*s, quiet);
    dataSettings(*s);
    TimedFrame frame(*s, ui);
    frame.resize(1280, 800);
    frame.show();
    QApplication::processEvents();
    PaintCount count(frame.view());
    frame.view()->installEventFilter(&count);
    // The chain's own paint, whether it comes within the chain or from
    // the event loop after it.
    frame.paintsBefore = count.paints;
    frame.count = &count;
    bool ok = false;
    // As File > Open runs it: on a chain thread of its own, the dialogs and
    // the progress handed over to this one.
    frame.runChain([&](Ui& chainUi) {
        OpenOptions o;
        o.path = file;
        ok = openDataFile(*s, chainUi, o);
        t.stages = msBetween(ui.dataOk, Clock::now());
    });
    const auto chainEnd = Clock::now();
    for (int i = 0; i < 1000 && !frame.painted; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    frame.count = nullptr;
    const auto end = frame.painted ? frame.synced : Clock::now();
    frame.view()->removeEventFilter(&count);
    if (std::getenv("BENCH_DETAIL"))
        std::fprintf(stderr, "stages %.1f, chain end %.1f, paint starts %.1f, painted %.1f ms\n", t.stages,
                     msBetween(ui.dataOk, chainEnd), msBetween(ui.dataOk, count.lastPaint), msBetween(ui.dataOk, end));
    t.chain = msBetween(ui.dataOk, end);
    tellMemory("window: painted");
    if (ui.previewed) t.preview = msBetween(ui.settingsOk, ui.previewShown);
    t.survey = msBetween(ui.settingsOk, ui.dataOk);
    return ok && imageReady(*s) && !frame.view()->held();
}

bool rendererStages(const std::string& file, double& ms, double& survey, double& beforePaint) {
    using namespace gridtint;
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    startUp(*s, ui);
    dataSettings(*s);
    Clock::time_point settingsOk, dataOk;
    ui.onModal = [&](Dialog& d) {
        if (dynamic_cast<DlgData*>(&d)) {
            dataOk = Clock::now();
            tellMemory("renderer: Data dialog");
        }
        if (dynamic_cast<DlgFdataSet*>(&d)) {
            settingsOk = Clock::now();
            tellMemory("renderer: settings OK");
        }
        d.OnOK();
        if (!d.ended()) d.OnCancel();
        return d.result();
    };
    OpenOptions o;
    o.path = file;
    if (!openDataFile(*s, ui, o)) return false;
    const auto stagesEnd = Clock::now();
    ViewTextRenderer text(builtInFont(), [] { return static_cast<const TextDrawer*>(nullptr); });
    int w = 0, h = 0;
    canvasSizeFor(*s, w, h);
    const RasterSurface surface = paintPicture(*s, w, h, &text);
    const auto end = Clock::now();
    ms = msBetween(dataOk, end);
    tellMemory("renderer: painted");
    survey = msBetween(settingsOk, dataOk);
    beforePaint = msBetween(dataOk, stagesEnd);
    if (std::getenv("BENCH_DETAIL"))
        std::fprintf(stderr, "renderer: stages %.1f, painted %.1f ms\n", msBetween(dataOk, stagesEnd), ms);
    return surface.valid();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qargc = 1;
    QApplication app(qargc, argv);
    int first = 1, runs = 5;
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        runs = std::atoi(argv[1]);
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: bench_window_qt [RUNS] FILE...\n");
        return 2;
    }
    for (int f = first; f < argc; ++f) {
        const std::string file = argv[f];
        double warm = 0, warmSurvey = 0, warmStages = 0;
        if (!rendererStages(file, warm, warmSurvey, warmStages)) {  // also warms the page cache
            std::fprintf(stderr, "bench_window_qt: %s cannot be rendered\n", file.c_str());
            return 1;
        }
        std::vector<double> window, windowStages, renderer, preview, windowSurvey, rendererSurvey, ratios,
            rendererBefore;
        for (int i = 0; i < runs; ++i) {
            WindowTimes t;
            double r = 0, rs = 0, rb = 0;
            // Each goes first in every other run, so that neither is always
            // the one after the other's memory was let go.
            const bool windowFirst = i % 2 == 0;
            const char* only = std::getenv("BENCH_ONLY");
            const bool doWindow = !only || std::string(only) == "window";
            const bool doRenderer = !only || std::string(only) == "renderer";
            auto runWindow = [&] { return !doWindow || windowChain(file, t); };
            auto runRenderer = [&] { return !doRenderer || rendererStages(file, r, rs, rb); };
            bool ok = windowFirst ? runWindow() && runRenderer() : runRenderer() && runWindow();
            if (!ok) {
                std::fprintf(stderr, "bench_window_qt: a run on %s failed\n", file.c_str());
                return 1;
            }
            window.push_back(t.chain);
            ratios.push_back(r > 0 ? t.chain / r : 0.0);
            windowStages.push_back(t.stages);
            renderer.push_back(r);
            rendererBefore.push_back(rb);
            windowSurvey.push_back(t.survey);
            rendererSurvey.push_back(rs);
            if (t.preview >= 0) preview.push_back(t.preview);
        }
        const double w = median(window), r = median(renderer);
        std::printf("%s, median of %d runs\n", file.c_str(), runs);
        std::printf("  window (Qt offscreen): Data OK .. painted map  %9.1f ms\n", w);
        std::printf("    of which the stages before the paint         %9.1f ms\n", median(windowStages));
        std::printf("  renderer stages:       Data OK .. painted view %9.1f ms\n", r);
        std::printf("    of which the stages before the paint         %9.1f ms\n", median(rendererBefore));
        std::printf("  ratio window / renderer                        %9.2f\n", r > 0 ? w / r : 0.0);
        std::printf("  median of the runs' own ratios                 %9.2f\n", median(ratios));
        std::printf("  survey, settings OK .. Data dialog: window %.1f ms, renderer %.1f ms\n", median(windowSurvey),
                    median(rendererSurvey));
        if (!preview.empty())
            std::printf("  window: survey start .. preview painted        %9.1f ms (max %.1f)\n", median(preview),
                        *std::max_element(preview.begin(), preview.end()));
    }
    return 0;
}
