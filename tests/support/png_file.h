// SPDX-License-Identifier: GPL-3.0-or-later
// Reads PNG files back through Qt's image codecs: an independent decoder
// for tests that check what the program writes (see platform/png_encode.h).
// A test program that uses it lists png_file.cpp among its sources and
// links Qt.
//
// It needs no application object.
#pragma once

#include <string>
#include <vector>

#include "platform/color.h"

namespace gridtint::testing {

// Reads a PNG back as 0x00BBGGRR words, row by row from the top-left pixel.
// False when the file cannot be read as an image.
bool readPng(const std::string& path, int& width, int& height, std::vector<Color>& pixels);

}  // namespace gridtint::testing
