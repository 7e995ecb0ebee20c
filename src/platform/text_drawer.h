// SPDX-License-Identifier: GPL-3.0-or-later
// Text cells from a text drawer reached through a plain C interface: the Qt
// drawing of the label font, which the window links in and the batch
// renderer loads as a module at run time. Only sizes, caller-owned byte
// buffers and ints cross the interface, and a module tells the interface
// version it was built for, so that a module of another build is refused
// instead of misread.
//
// It does not find or load a module (the renderer does) and holds no
// toolkit code.
#pragma once

#include <stddef.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/bitmap_text.h"

// Raised with every change of the entry points below, their meaning
// included.
#define GRIDTINT_TEXT_ABI_VERSION 1

// The entry points' names, as a module exports them.
#define GRIDTINT_TEXT_ABI_VERSION_ENTRY "gridtint_text_abi_version"
#define GRIDTINT_TEXT_SIZE_ENTRY "gridtint_text_size"
#define GRIDTINT_TEXT_DRAW_ENTRY "gridtint_text_draw"

extern "C" {
// The GRIDTINT_TEXT_ABI_VERSION the drawer was built with.
typedef int (*GridtintTextAbiVersion)(void);
// The cell of the len bytes of UTF-8 at utf8: as wide as the text's
// advance, as high as the font's line; 0 x 0 for a text without advance.
// 0 on success; -1 when the drawer cannot work (its toolkit does not
// start), with width and height untouched.
typedef int (*GridtintTextSize)(const char* utf8, size_t len, int* width, int* height);
// Draws that cell into ink, the caller's buffer of height rows stride bytes
// apart, of which the first width bytes are written: 1 where the glyphs
// leave ink, 0 elsewhere. width and height must be the cell's size. 0 on
// success; -1, with nothing written, when they are not or the drawer cannot
// work.
typedef int (*GridtintTextDraw)(const char* utf8, size_t len, unsigned char* ink, int stride, int width,
                                int height);
}

namespace gridtint {

struct TextDrawer {
    GridtintTextSize size = nullptr;
    GridtintTextDraw draw = nullptr;
};

// Text from a drawer, black on an opaque white cell. The drawer is asked
// for on the first text (connect gives nullptr when there is none, and is
// not asked again). Every text gets a cell: without a drawer, or when it
// fails, the text is drawn from substitute with '?' for what that font
// lacks. A cell wholly off the target is not drawn at all: settings can
// place millions of labels there.
class DrawerTextRenderer : public TextRenderer {
public:
    DrawerTextRenderer(const BitmapFont& substitute, std::function<const TextDrawer*()> connect);

    void drawText(RasterSurface& target, int x, int y, const std::string& text) override;

private:
    std::function<const TextDrawer*()> connect_;
    const TextDrawer* drawer_ = nullptr;
    bool connected_ = false;
    BitmapTextRenderer substitute_;
    TextCell cell_;  // reused between texts
};

// The view's text, for the window and the renderer alike: font first, and
// the drawer for what the font cannot draw exactly.
class ViewTextRenderer : public TextRenderer {
public:
    ViewTextRenderer(const BitmapFont& font, std::function<const TextDrawer*()> connect)
        : drawer_(font, std::move(connect)), bitmap_(font, &drawer_) {}

    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        bitmap_.drawText(target, x, y, text);
    }

private:
    DrawerTextRenderer drawer_;
    BitmapTextRenderer bitmap_;
};

}  // namespace gridtint
