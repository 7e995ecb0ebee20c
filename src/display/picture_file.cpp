// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/picture_file.h"

#include <algorithm>
#include <cctype>

#include "display/picture_export.h"

namespace gridtint {

// Picks a picture format from a file name, and makes vector documents by handing the view to
// encodeVectorView with no data line and the default page width.
PictureFormat pictureFormatOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "a.svg/map" the dot at 1 precedes the
    // slash at 5, giving Png.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureFormat::Png;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "svg") return PictureFormat::Svg;
    if (ext == "pdf") return PictureFormat::Pdf;
    return PictureFormat::Png;
}

bool encodeVectorPicture(const AppState& s, int width, int height, PictureFormat format,
                         const BitmapTextRenderer* metrics, std::string& bytes) {
    return encodeVectorView(s, width, height, format, 0.0, DataLine{}, metrics, bytes);
}

}  // namespace gridtint
