#include "shell/palette_choice.h"

#include "mapping/palette.h"

namespace gridtint {

int choosePalette(AppState& s, Ui& ui, const std::string& fileName) {
    s.paletteFileName = fileName;
    if (!loadPalette(s, ui)) return 0;
    if (s.paletteCount == 0) {
        showMessage(ui, kLoadPaletteOrChangeMode);
        return 0;
    }
    s.displayMode = 0;
    s.imageReady = 0;
    return 1;
}

}  // namespace gridtint
