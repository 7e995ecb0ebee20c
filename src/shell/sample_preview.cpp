// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sample_preview.h"

#include <sys/stat.h>

#include <algorithm>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "mapping/color_range.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "platform/headless_ui.h"
#include "platform/large_buffer.h"
#include "state/app_state.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

void takeSamples(const FileSamples& g, AppState& p) {
    p.gridNx = g.cols;
    p.gridNy = g.rows;
    p.xFirst = g.xFirst;
    p.xMin = g.xMin;
    p.xMax = g.xMax;
    p.yMin = g.yMin;
    p.yMax = g.yMax;
    p.zMin = g.zMin;
    p.zMax = g.zMax;
    p.dx = g.cols > 1 ? (g.xMax - g.xMin) / (g.cols - 1) : 0;
    p.dy = g.rows > 1 ? (g.yMax - g.yMin) / (g.rows - 1) : 0;
    p.dataCount = g.gridNx * g.gridNy;
}

// Gives -1 for a missing file or one that is not regular, which is below any threshold the
// constructor lets through.
long long fileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

}  // namespace

std::unique_ptr<AppState> buildSamplePreview(const AppState& s, const FileSampleLimits& limits) {
    FileSamples g;
    if (!sampleDataFile(s, g, limits)) return nullptr;
    auto p = std::make_unique<AppState>();
    copyNamedFields(s, *p, true);
    takeSamples(g, *p);
    if (!ensureDataGrid(*p)) return nullptr;
    for (int r = 0; r < g.rows; ++r)
        std::copy_n(g.z.begin() + static_cast<std::ptrdiff_t>(r) * g.cols, g.cols, p->dataGrid[r]);
    noteDataGridChanged(*p);
    stampDataLoaded(*p);
    p->loadedFileName = s.dataFileName;
    resetViewWindow(*p);
    if (p->autoColorRange) deriveColorRange(*p, true);
    // Its failures are nobody's concern: without a picture there is no
    // preview, and the real stages will say what is wrong.
    HeadlessUi quiet;
    if (buildMap(*p, quiet) != StageResult::Done || buildImage(*p, quiet) != StageResult::Done) return nullptr;
    // A preview is painted from its image; its map and what building them
    // left free would only sit in memory while the file's values fill it.
    p->mapGrid.release();
    returnFreeMemory();
    return p;
}

SamplePreview::SamplePreview(const AppState& s, Ui& ui) : ui_(ui) {
    const long long from = ui.previewFromBytes();
    if (from < 0 || s.useRepair || fileSize(s.dataFileName) < from) return;
    std::shared_ptr<const AppState> p = buildSamplePreview(s);
    if (!p) return;
    ui.showPreview([p](int width, int height, TextRenderer* text) {
        // Only the part that can hold ink, in the screen's order: the window
        // shows that as it is, with paper beyond, rather than a copy of a
        // whole client area, while the file's values fill memory.
        int w = 0, h = 0;
        canvasSizeFor(*p, w, h);
        RasterSurface picture(0, 0);
        paintPictureInto(*p, picture, std::clamp(w, 0, width), std::clamp(h, 0, height), text,
                         RasterSurface::Order::Screen);
        return picture;
    });
    ui.showStatus(kPreviewStatus);
    shown_ = true;
}

SamplePreview::~SamplePreview() {
    // A constructor that returned early showed nothing, so there is nothing to take down.
    if (!shown_) return;
    ui_.showPreview({});
    ui_.showStatus("");
}

}  // namespace gridtint
