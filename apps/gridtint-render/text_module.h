// The renderer's text: the built-in bitmap font, and for what it cannot
// draw the Qt text module, loaded on the first such text. An ordinary run
// thus neither links nor starts Qt.
#pragma once

#include <functional>
#include <string>

#include "platform/bitmap_text.h"
#include "qt/text_plugin.h"

namespace gridtint {

class ModuleTextRenderer : public TextRenderer {
public:
    // report gets one line when the module cannot be loaded; such texts are
    // then drawn from the built-in font with '?' for what it lacks.
    explicit ModuleTextRenderer(std::function<void(const std::string&)> report);

    void drawText(RasterSurface& target, int x, int y, const std::string& text) override;

private:
    void load();

    std::function<void(const std::string&)> report_;
    BitmapTextRenderer substitute_;
    bool tried_ = false;
    GridtintQtTextCell entry_ = nullptr;
    TextCell cell_;
};

// The renderer's text as a whole: the bitmap font first.
class RenderTextRenderer : public TextRenderer {
public:
    explicit RenderTextRenderer(std::function<void(const std::string&)> report)
        : module_(std::move(report)), bitmap_(builtInFont(), &module_) {}
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        bitmap_.drawText(target, x, y, text);
    }

private:
    ModuleTextRenderer module_;
    BitmapTextRenderer bitmap_;
};

}  // namespace gridtint
