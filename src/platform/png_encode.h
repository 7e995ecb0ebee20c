// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of a RasterSurface's pixels, encoded here (deflated by zlib) so
// that the batch renderer needs no image library and no toolkit.
//
// The picture is an opaque 8-bit PNG with a palette when it holds at most
// 256 colors (a painted view usually does), else 8-bit RGB; every row is
// filtered "Up".
#pragma once

#include <string>

#include "platform/raster_surface.h"

namespace gridtint {

// The zlib level: the fast end, as a picture is written once per run and
// its time counts, its size hardly.
inline constexpr int kPngZlibLevel = 1;

// The surface as PNG bytes, in memory. False (bytes empty) when the surface
// is empty or memory runs out. The bytes depend on the surface alone.
bool encodePng(const RasterSurface& surface, std::string& bytes);

// encodePng written through replaceFileContents: the old file is replaced
// whole or kept. False when the surface is empty or the file cannot be
// written.
bool writePng(const RasterSurface& surface, const std::string& path);

}  // namespace gridtint
