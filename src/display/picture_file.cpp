/*
 * Picks a picture format from a file name and paints the view into an SVG or PDF byte string. The
 * format chosen by the first step steers the second, which turns Png away before it builds a
 * surface.
 */
#include "display/picture_file.h"

#include <algorithm>
#include <cctype>

#include "display/map_view.h"
#include "platform/vector_surface.h"

namespace gridtint {

PictureFormat pictureFormatOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "out.svg/map" the dot is at 3 and the
    // slash at 7, so the result is Png.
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
    // Cleared before the first return, so an early failure leaves no old document behind.
    bytes.clear();
    if (format == PictureFormat::Png) return false;
    VectorSurface surface(format == PictureFormat::Svg ? VectorFormat::Svg : VectorFormat::Pdf, width, height,
                          metrics);
    if (!surface.valid()) return false;
    paintView(s, surface);
    return surface.finish(bytes);
}

}  // namespace gridtint
