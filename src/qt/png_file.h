// PNG files of a RasterSurface's pixels, through Qt's image codecs.
//
// It needs no application object. It does not paint.
#pragma once

#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/raster_surface.h"

namespace gridtint::qt {

// The zlib level the PNG is compressed with: the fast end, as a picture is
// written once per run and its time counts, its size hardly.
inline constexpr int kPngZlibLevel = 1;

// The surface as an opaque 8-bit RGB PNG, in memory. False (bytes empty)
// when the surface is empty or cannot be encoded.
bool encodePng(const RasterSurface& surface, std::string& bytes);

// encodePng written through replaceFileContents: the old file is replaced
// whole or kept. False when the surface is empty or the file cannot be
// written.
bool writePng(const RasterSurface& surface, const std::string& path);

// Reads a PNG back as 0x00BBGGRR words, row by row from the top-left pixel.
// False when the file cannot be read as an image.
bool readPng(const std::string& path, int& width, int& height, std::vector<Color>& pixels);

}  // namespace gridtint::qt
