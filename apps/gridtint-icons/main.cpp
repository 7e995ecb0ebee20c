// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: writes the program icon as PNG files for the desktop's
// icon theme, so that the installed icons are the very pixels the window
// uses and no binary image is kept in the sources.
//
// Usage: gridtint-icons OUTDIR SIZE... writes OUTDIR/SIZExSIZE/apps/gridtint.png
// for every SIZE (1 to 1024). Exit status 0 when every file was written.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/raster_surface.h"
#include "platform/png_encode.h"
#include "shell/program_icon.h"

namespace {

bool parseSize(std::string_view text, int& size) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, size);
    return ec == std::errc() && ptr == end && size >= 1 && size <= 1024;
}

bool writeIcon(const std::filesystem::path& outDir, int size) {
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = outDir / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    const std::vector<gridtint::Color> icon = gridtint::programIcon(size);
    gridtint::RasterSurface surface(size, size);
    if (!surface.valid() || icon.size() != static_cast<std::size_t>(size) * size) return false;
    std::copy(icon.begin(), icon.end(), surface.pixels());
    return gridtint::writePng(surface, (dir / "gridtint.png").string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gridtint-icons OUTDIR SIZE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        int size = 0;
        if (!parseSize(argv[i], size)) {
            std::fprintf(stderr, "gridtint-icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        if (!writeIcon(argv[1], size)) {
            std::fprintf(stderr, "gridtint-icons: cannot write the %d pixel icon under %s\n", size, argv[1]);
            status = 1;
        }
    }
    return status;
}
