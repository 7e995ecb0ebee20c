// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/image_builder.h"

#include <cmath>
#include <vector>

#include "mapping/colors.h"
#include "mapping/levels.h"
#include "mapping/row_split.h"
#include "mapping/shading.h"

namespace gridtint {

namespace {

// Above this many distinct levels the colors are computed per pixel rather
// than tabled; the color functions are cheap either way.
constexpr long long kMaxColorTable = 1 << 20;

// The last map was shaded, at this map's size, and shading is still on.
bool shadeMatchesMap(const AppState& s) {
    return s.shading && s.shadeMapReady && s.shadeMap.present() && s.shadeMap.rows() == s.mapHeight &&
           s.shadeMap.cols() == s.mapWidth;
}

void colorPixels(AppState& s, const LevelFinder& levels) {
    // The color functions are pure in the level, so one call per level that
    // can occur gives every pixel the word its own call would give.
    long long span = static_cast<long long>(levels.maxLevel()) - levels.minLevel() + 1;
    std::vector<Color> table;
    if (span <= kMaxColorTable) {
        table.resize(static_cast<std::size_t>(span));
        for (long long k = 0; k < span; ++k) table[k] = callColorFn(s, static_cast<int>(levels.minLevel() + k));
    }
    const int width = s.mapWidth;
    const long long base = levels.minLevel();
    const Color* colors = table.data();
    const bool tabled = !table.empty();
    const double maskValue = s.maskValue;
    const Color maskColor = s.maskColor;
    const Color noDataColor = s.noDataColor;
    const bool shaded = shadeMatchesMap(s);
    forRowBands(s.mapHeight, width, [&](int first, int end) {
        std::vector<int> rowLevels(width);
        for (int i = first; i < end; ++i) {
            const double* in = s.mapGrid[i];
            Color* out = s.imageGrid[i];
            levels.levelsOf(in, width, rowLevels.data());
            for (int j = 0; j < width; ++j) {
                if (std::fabs(in[j] - maskValue) < 1e-8) out[j] = maskColor;
                else if (isMissing(in[j])) out[j] = noDataColor;
                else out[j] = tabled ? colors[rowLevels[j] - base] : callColorFn(s, rowLevels[j]);
            }
            // Holes and masked pixels keep their color: a missing value has
            // no relief, and the mask color marks a value, not a surface.
            if (shaded) blendShadeRow(s, in, s.shadeMap[i], width, out);
        }
    });
}

}  // namespace

StageResult buildImage(AppState& s, Ui& ui) {
    dropImageStamp(s);
    // A map whose shape is not the current map size is not current either,
    // and reading it as if it were would run past its end.
    bool current = s.mapGrid.present() && mapReady(s) && s.mapGrid.rows() == s.mapHeight &&
                   s.mapGrid.cols() == s.mapWidth;
    if (!current) {
        showMessage(ui, "Error : No Map file");
        return StageResult::Failed;
    }
    if (!ensureImageGrid(s)) {
        showMessage(ui, "Error : no memory for creating display image");
        return StageResult::Failed;
    }
    s.colorFn = colorFnFor(s);
    BusyCursor busy(ui);
    // The equalized levels follow this map's own values.
    if (s.displayMode != 0 && s.scaleMode == 2)
        s.equalEdges = s.mapBounds ? findEqualEdges(s.mapGrid, s.colorLevels, *s.mapBounds)
                                   : findEqualEdges(s.mapGrid, s.colorLevels);
    else s.equalEdges.clear();
    LevelFinder levels;
    levels.prepare(s);
    colorPixels(s, levels);
    stampImageBuilt(s);
    return StageResult::Done;
}

}  // namespace gridtint
