// Entry of the batch renderer: wires the driver to the standard streams and
// to Qt's offscreen text rendering and PNG writer.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qt/offscreen_gui.h"
#include "qt/png_file.h"
#include "qt/raster_text.h"
#include "shell/batch_render.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gridtint::RenderServices io;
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
    io.encodePng = gridtint::qt::encodePng;

    // Qt sees only the program name: none of our arguments are its options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    gridtint::qt::OffscreenGui gui(qtArgc, qtArgv);
    gridtint::qt::RasterTextRenderer text;
    io.textRenderer = &text;
    return gridtint::runBatchRender(args, io);
}
