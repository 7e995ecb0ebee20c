// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's options on arbitrary arguments (the input's lines), then,
// when they parse, a run of the renderer with them on a small grid of its
// own. Every file the options name is redirected into this run's own
// folder, keeping its extension (which chooses the output format), so that
// no input can reach a file outside it; settings that would ask for a huge
// picture are left to the unit tests, as they only cost time here.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "platform/headless_ui.h"
#include "shell/batch_render.h"
#include "state/app_state.h"
#include "state/state_fields.h"

namespace {

using namespace gridtint;

std::string folder() {
    static const std::string dir = [] {
        std::string d = fuzz::inputPath("render_options") + ".d";
        ::mkdir(d.c_str(), 0700);
        const std::string grid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 nan\n2 1 10\n0 2 1e308\n1 2 -1e308\n2 2 3\n";
        fuzz::writeInput(d + "/g.dat", reinterpret_cast<const std::uint8_t*>(grid.data()), grid.size());
        const std::string palette = "0 0 0 255\n5 0 255 0\n10 255 0 0\n999\n";
        fuzz::writeInput(d + "/p.pal", reinterpret_cast<const std::uint8_t*>(palette.data()), palette.size());
        return d;
    }();
    return dir;
}

// path inside the run's folder, named by its role and the original's
// extension (letters and digits only).
std::string redirected(const std::string& original, const char* role) {
    std::string ext;
    const std::size_t dot = original.rfind('.');
    if (dot != std::string::npos)
        for (char c : original.substr(dot + 1, 4))
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ext += c;
    return folder() + "/" + role + (ext.empty() ? "" : "." + ext);
}

// False for settings whose picture or work is large: a map or canvas of
// more than a few hundred thousand pixels, or a scale far beyond the view.
bool modest(const RenderOptions& o) {
    auto s = std::make_unique<AppState>();
    for (const auto& [name, value] : o.sets)
        if (const StateField* f = findStateField(name)) setStateField(*s, *f, value);
    auto small = [](long long v, long long limit) { return v >= -limit && v <= limit; };
    if (!small(s->mapWidth, 600) || !small(s->mapHeight, 600) || !small(s->mapLeft, 600) ||
        !small(s->mapTop, 600) || !small(s->scaleLength, 600) || !small(s->scaleWidth, 600) ||
        !small(s->hLabelShiftX, 600) || !small(s->hLabelShiftY, 600) || !small(s->vLabelShiftX, 600) ||
        !small(s->vLabelShiftY, 600) || !small(s->hTickCount, 1000) || !small(s->vTickCount, 1000) ||
        !small(s->scaleLevels, 1000) || !small(s->colorLevels, 1 << 16) || !small(s->repairLoops, 100))
        return false;
    for (const auto& [name, value] : o.edits)
        if ((name == "gridNx" || name == "gridNy") && value.size() > 3) return false;
    return !o.hasCanvas || static_cast<long long>(o.canvasWidth) * o.canvasHeight <= 1 << 20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size && args.size() < 16; ++i) {
        if (data[i] == '\n') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (args.size() < 16) args.push_back(arg);
    RenderOptions o;
    std::string error;
    if (!parseRenderOptions(args, o, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (o.help) {
        if (renderHelp().empty()) __builtin_trap();
        return 0;
    }
    if (!modest(o)) return 0;
    // A small map unless the input asks for another: the run is the same,
    // and the fuzzer tries many more of them.
    o.sets.insert(o.sets.begin(), {{"mapWidth", "48"}, {"mapHeight", "32"}});
    o.dataFile = folder() + "/g.dat";
    o.hasConfig = true;
    o.configFile = folder() + "/absent.gcnf";
    if (o.hasPalette) o.paletteFile = folder() + "/p.pal";
    if (!o.outputFile.empty()) o.outputFile = redirected(o.outputFile, "view");
    if (!o.stateFile.empty()) o.stateFile = folder() + "/state.json";
    if (!o.gridFile.empty()) o.gridFile = folder() + "/grid.txt";
    if (!o.mapFile.empty()) o.mapFile = folder() + "/map.txt";
    if (o.hasProfile) o.profileFile = folder() + "/profile.csv";
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    ui.defaultAnswer = o.answer;
    RenderServices io;
    io.errorLine = [](const std::string&) {};
    io.outputLine = [](const std::string&) {};
    io.encodePng = [](const RasterSurface&, std::string& bytes) {
        bytes = "PNG";
        return true;
    };
    const int status = renderWithOptions(o, *s, ui, io);
    if (status != kExitOk && status != kExitFailed) __builtin_trap();
    return 0;
}
