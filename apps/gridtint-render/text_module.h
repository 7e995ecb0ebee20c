// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's text: the built-in bitmap font, and for what it cannot
// draw the Qt text module, loaded on the first such text. An ordinary run
// thus neither links nor starts Qt.
#pragma once

#include <functional>
#include <string>

#include "platform/text_drawer.h"

namespace gridtint {

// The Qt text module beside the program (build tree) or in the library
// folder (installed), checked for the interface version this program was
// built with. nullptr, after one line to report saying why, when there is
// none, it cannot be loaded, it lacks an entry point or it was built for
// another version of the interface.
const TextDrawer* loadTextModule(const std::function<void(const std::string&)>& report);

// The view's text with the module as its drawer: texts the module cannot
// draw come out of the built-in font with '?' for what it lacks.
class RenderTextRenderer : public ViewTextRenderer {
public:
    explicit RenderTextRenderer(std::function<void(const std::string&)> report)
        : ViewTextRenderer(builtInFont(), [report = std::move(report)] { return loadTextModule(report); }) {}
};

}  // namespace gridtint
