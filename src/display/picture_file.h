// SPDX-License-Identifier: GPL-3.0-or-later
// The view as a picture file: which format a file name asks for, and the
// SVG or PDF document of the view, painted by the same paint as the PNG.
//
// It does not write files (platform/replace_file.h does) and does not
// encode PNG (platform/png_encode.h).
#pragma once

#include <string>

#include "platform/bitmap_text.h"

namespace gridtint {

struct AppState;

enum class PictureFormat { Png, Svg, Pdf };

// By the name's extension, in any case: ".svg" and ".pdf" are vector
// documents; every other name, one without an extension included, is PNG.
PictureFormat pictureFormatOf(const std::string& path);

// The whole paint of a width x height view (paintView, white paper) as an
// SVG or PDF document. metrics (may be nullptr) gives the texts the cells
// and glyph places of the raster picture. False, bytes empty, when format
// is Png, the size is below 1, or the document cannot be made.
bool encodeVectorPicture(const AppState& s, int width, int height, PictureFormat format,
                         const BitmapTextRenderer* metrics, std::string& bytes);

}  // namespace gridtint
