// Reads PNG files back through Qt's image codecs: an independent decoder
// for checking what the program writes (see platform/png_encode.h).
//
// It needs no application object.
#pragma once

#include <string>
#include <vector>

#include "platform/color.h"

namespace gridtint::qt {

// Reads a PNG back as 0x00BBGGRR words, row by row from the top-left pixel.
// False when the file cannot be read as an image.
bool readPng(const std::string& path, int& width, int& height, std::vector<Color>& pixels);

}  // namespace gridtint::qt
