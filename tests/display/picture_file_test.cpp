// SPDX-License-Identifier: GPL-3.0-or-later
// The picture format a file name asks for, and the SVG and PDF documents of
// a view: what they hold, not how a viewer draws them (the programs' tests
// rasterize them).
#include "display/picture_file.h"

#include <gtest/gtest.h>

#include <string>

#include "display/display_support.h"

namespace gridtint {
namespace {

TEST(PictureFile, TheExtensionChoosesTheFormatInAnyCase) {
    const struct {
        const char* path;
        PictureFormat format;
    } cases[] = {
        {"map.png", PictureFormat::Png},     {"map.svg", PictureFormat::Svg},
        {"map.pdf", PictureFormat::Pdf},     {"MAP.SVG", PictureFormat::Svg},
        {"out/Map.Pdf", PictureFormat::Pdf}, {"map", PictureFormat::Png},
        {"map.tiff", PictureFormat::Png},    {"map.svg.png", PictureFormat::Png},
        {"map.png.svg", PictureFormat::Svg}, {"figs.svg/map", PictureFormat::Png},
        {"map.svgz", PictureFormat::Png},    {"", PictureFormat::Png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pictureFormatOf(c.path), c.format);
    }
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The map, the scale's strip and the capture points are pixels; each run
// of pixels between two shapes is one image, whatever its size.
TEST(PictureFile, TheMapIsOneImageAndTheRestShapes) {
    auto s = testing::stateWithImage(0x3366CC, 40, 30);
    s->mapLeft = 50;
    s->mapTop = 20;
    s->showScale = 0;
    s->pickValid = 0;
    std::string svg;
    ASSERT_TRUE(encodeVectorPicture(*s, 200, 120, PictureFormat::Svg, nullptr, svg));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"200px\" height=\"120px\""), std::string::npos);
    EXPECT_EQ(count(svg, "<image "), 1);
    EXPECT_NE(svg.find("width=\"40\" height=\"30\""), std::string::npos);  // only the map's own pixels
    EXPECT_NE(svg.find("image-rendering:pixelated"), std::string::npos);

    s->showCapturePoints = 1;
    ASSERT_TRUE(encodeVectorPicture(*s, 200, 120, PictureFormat::Svg, nullptr, svg));
    EXPECT_EQ(count(svg, "<image "), 2);  // the map, then the two marks after the axes

    std::string pdf;
    ASSERT_TRUE(encodeVectorPicture(*s, 200, 120, PictureFormat::Pdf, nullptr, pdf));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 150 90 ]"), std::string::npos);  // 0.75 pt a pixel
    EXPECT_NE(pdf.find("/Interpolate false"), std::string::npos);
}

TEST(PictureFile, NoDocumentForPngOrAnEmptyView) {
    auto s = testing::stateWithImage(kBlack, 4, 4);
    std::string bytes = "old";
    EXPECT_FALSE(encodeVectorPicture(*s, 100, 100, PictureFormat::Png, nullptr, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(encodeVectorPicture(*s, 0, 100, PictureFormat::Svg, nullptr, bytes));
    EXPECT_FALSE(encodeVectorPicture(*s, 100, -1, PictureFormat::Pdf, nullptr, bytes));
}

// Texts of any bytes, and settings that put shapes and texts far off the
// page, still give a whole document.
TEST(PictureFile, StrayBytesAndFarPlacesKeepTheDocumentWhole) {
    auto s = testing::stateWithImage(kWhite, 8, 8);
    stampDataLoaded(*s);
    s->loadedFileName = "bad\xff\xfe name\x01\xc3";
    s->mapLeft = 2000000000;
    s->hTickCount = 3;
    s->vTickCount = 3;
    s->hLabelShiftX = -2000000000;
    for (PictureFormat f : {PictureFormat::Svg, PictureFormat::Pdf}) {
        std::string bytes;
        EXPECT_TRUE(encodeVectorPicture(*s, 300, 200, f, nullptr, bytes));
        EXPECT_FALSE(bytes.empty());
    }
}

}  // namespace
}  // namespace gridtint
