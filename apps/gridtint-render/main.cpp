// Entry of the batch renderer: wires the driver to the standard streams, the
// built-in font and the PNG encoder. Qt is loaded only for a text the
// built-in font cannot draw (see text_module.h).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_encode.h"
#include "shell/batch_render.h"
#include "text_module.h"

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
    io.encodePng = gridtint::encodePng;
    gridtint::RenderTextRenderer text(io.errorLine);
    io.textRenderer = &text;
    return gridtint::runBatchRender(args, io);
}
