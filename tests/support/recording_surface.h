// SPDX-License-Identifier: GPL-3.0-or-later
// A RasterSurface that also keeps every TextOut call, for tests that check
// which text went where rather than glyph pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/raster_surface.h"

namespace gridtint {

struct TextCall {
    int x;
    int y;
    std::string text;

    bool operator==(const TextCall&) const = default;
};

namespace testing {

class RecordingSurface : public RasterSurface {
public:
    using RasterSurface::RasterSurface;

    void TextOut(int x, int y, const std::string& text) override {
        calls_.push_back({x, y, text});
        RasterSurface::TextOut(x, y, text);
    }
    const std::vector<TextCall>& textCalls() const { return calls_; }

private:
    std::vector<TextCall> calls_;
};

}  // namespace testing
}  // namespace gridtint
