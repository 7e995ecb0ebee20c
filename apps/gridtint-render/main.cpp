// SPDX-License-Identifier: GPL-3.0-or-later
// Entry of the batch renderer: wires the driver to the standard streams, the
// built-in font (for the PNG's texts and the SVG's and PDF's text cells) and
// the PNG encoder. Qt is loaded only for a text the built-in font cannot
// draw (see text_module.h).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_encode.h"
#include "shell/batch_render.h"
#include "text_module.h"

namespace {

// The signal that asks the run to stop, 0 while none came. The handler only
// sets it; the reader and the writer look at it and stop cleanly, so that no
// output is touched and no temporary stays behind.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int sig) { stopSignal = sig; }

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Restarted reads and writes: an interrupted one is not a failure.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// A test that stops a run midway cannot race a read that ends first on a
// fast machine: naming a file in GRIDTINT_HOLD_READ holds every look at
// the stop for as long as that file exists, and a stop signal ends the hold.
bool stopAsked() {
    static const char* const hold = std::getenv("GRIDTINT_HOLD_READ");
    if (hold && *hold) {
        struct stat st {};
        while (stopSignal == 0 && ::stat(hold, &st) == 0) usleep(2000);
    }
    return stopSignal != 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    catchStopSignals();
    gridtint::RenderServices io;
    io.stopRequested = stopAsked;
    // A progress line is redrawn in place on a terminal; a message that
    // comes meanwhile first clears it. Redirected, nothing is shown.
    static bool progressShown = false;
    auto clearProgress = [] {
        if (progressShown) std::fputs("\r\033[K", stderr);
        progressShown = false;
    };
    io.errorLine = [clearProgress](const std::string& line) {
        clearProgress();
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    };
    if (isatty(STDERR_FILENO)) {
        io.progress = [clearProgress](int percent) {
            if (percent < 0) return clearProgress();
            std::fprintf(stderr, "\rgridtint-render: reading %3d%%", percent);
            std::fflush(stderr);
            progressShown = true;
        };
    }
    io.outputLine = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
    };
    io.encodePng = gridtint::encodePng;
    const gridtint::BitmapTextRenderer metrics(gridtint::builtInFont());
    io.textMetrics = &metrics;
    gridtint::GlyphTextRenderer scaledText(metrics);
    io.scaledText = &scaledText;
    gridtint::RenderTextRenderer text(io.errorLine);
    io.textRenderer = &text;
    const int status = gridtint::runBatchRender(args, io);
    // A run that finished its outputs before the signal came has done its
    // work; one that stopped ends as the signal would have ended it.
    if (stopSignal != 0 && status != gridtint::kExitOk) return 128 + stopSignal;
    return status;
}
