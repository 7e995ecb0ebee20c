// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/palette_choice.h"

#include "mapping/palette.h"

namespace gridtint {

// Stores the name, loads the palette and switches the display mode last, so both failure returns
// leave before displayMode is set here; an empty palette counts as failure.
StageResult choosePalette(AppState& s, Ui& ui, const std::string& fileName) {
    s.paletteFileName = fileName;
    if (loadPalette(s, ui) == StageResult::Failed) return StageResult::Failed;
    if (s.paletteCount == 0) {
        showMessage(ui, kLoadPaletteOrChangeMode);
        return StageResult::Failed;
    }
    s.displayMode = 0;
    noteSettingsStored(s, SettingsGroup::Image);
    return StageResult::Done;
}

}  // namespace gridtint
