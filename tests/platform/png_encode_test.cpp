// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG encoder against a decoder written here from the format's rules
// (chunks and their CRCs, the zlib stream, the five row filters), over
// pictures that take one band and several.
#include "platform/png_encode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/large_buffer.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

std::uint32_t u32(const std::string& b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) | static_cast<unsigned char>(b[at + 3]);
}

// Decodes an 8-bit RGB or palette, non-interlaced PNG; fails the test on
// anything else. typeOut gets the color type.
std::vector<Color> decode(const std::string& png, int& w, int& h, int* typeOut = nullptr) {
    std::vector<Color> none;
    int colorType = 0;
    std::vector<Color> palette;
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    std::string idat;
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t n = u32(png, at);
        const std::string type = png.substr(at + 4, 4);
        types.push_back(type);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), n + 4), u32(png, at + 8 + n)) << type;
        if (type == "IHDR") {
            w = static_cast<int>(u32(png, at + 8));
            h = static_cast<int>(u32(png, at + 12));
            colorType = png[at + 17];
            EXPECT_TRUE(colorType == 2 || colorType == 3) << colorType;
            EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08", 1) + char(colorType) + std::string(3, '\0'));
        }
        if (type == "PLTE") {
            EXPECT_TRUE(n % 3 == 0 && n / 3 >= 1 && n / 3 <= 256) << n;
            for (std::size_t k = 0; k + 2 < n; k += 3)
                palette.push_back(rgbColor(static_cast<unsigned char>(png[at + 8 + k]),
                                           static_cast<unsigned char>(png[at + 9 + k]),
                                           static_cast<unsigned char>(png[at + 10 + k])));
        }
        if (type == "IDAT") idat += png.substr(at + 8, n);
        at += 12 + n;
    }
    if (typeOut) *typeOut = colorType;
    EXPECT_EQ(types, colorType == 3 ? (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"})
                                    : (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    const int bpp = colorType == 3 ? 1 : 3;
    const std::size_t stride = static_cast<std::size_t>(w) * bpp + 1;
    std::vector<unsigned char> raw(stride * h + 1);
    uLongf size = raw.size();
    // uncompress checks the stream's Adler-32 as well.
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    EXPECT_EQ(size, stride * h);
    if (size != stride * h) return none;
    std::vector<unsigned char> prev(stride - 1, 0), cur(stride - 1);
    std::vector<Color> px;
    for (int y = 0; y < h; ++y) {
        const unsigned char* line = raw.data() + stride * y;
        for (std::size_t i = 0; i < stride - 1; ++i) {
            const int a = i >= std::size_t(bpp) ? cur[i - bpp] : 0, b = prev[i],
                      c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
            int pred = 0;
            switch (line[0]) {
                case 0: break;
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: {
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: ADD_FAILURE() << "filter " << int(line[0]); return none;
            }
            cur[i] = static_cast<unsigned char>(line[1 + i] + pred);
        }
        for (int x = 0; x < w; ++x) {
            if (bpp == 3) {
                px.push_back(rgbColor(cur[3 * x], cur[3 * x + 1], cur[3 * x + 2]));
            } else if (cur[x] < palette.size()) {
                px.push_back(palette[cur[x]]);
            } else {
                ADD_FAILURE() << "index " << int(cur[x]) << " past the palette";
                return none;
            }
        }
        prev = cur;
    }
    return px;
}

TEST(PngEncode, PicturesOfEveryShapeDecodeToTheirPixels) {
    std::mt19937 rng(7);
    // Sizes from one pixel to pictures split into two and four bands; a
    // view of up to 256 colors (flat blocks as a map has, exactly 256, the
    // palette's limit) and one of more (noise among the blocks).
    for (int colors : {2, 256, 257, 1 << 24}) {
    for (auto [w, h] : {std::pair{1, 1}, {1, 300}, {300, 1}, {640, 480}, {1100, 700}, {700, 3}}) {
        RasterSurface s(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.SetPixel(x, y, colors > 256 && (x / 16 + y / 16) % 3 == 0
                                     ? static_cast<Color>(rng() % colors)
                                     : static_cast<Color>(((x / 16 * 7 + y / 16 * 3) % std::min(colors, 256)) * 0x010101));
        if (colors == 256 && w * h >= 256)  // every one of the 256 shows
            for (int k = 0; k < 256; ++k) s.SetPixel(k % w, k / w, static_cast<Color>(k * 0x010101));
        std::string png;
        ASSERT_TRUE(encodePng(s, png)) << w << "x" << h;
        int dw = 0, dh = 0, type = 0;
        const std::vector<Color> px = decode(png, dw, dh, &type);
        ASSERT_EQ(std::make_pair(dw, dh), std::make_pair(w, h));
        if (colors <= 256) {
            EXPECT_EQ(type, 3) << w << "x" << h;
        } else if (w * h > 1000) {
            EXPECT_EQ(type, 2) << w << "x" << h;
        }
        EXPECT_TRUE(std::equal(px.begin(), px.end(), s.pixels())) << w << "x" << h << ", " << colors << " colors";
        // The same bytes every time, whatever the threads did.
        std::string again;
        ASSERT_TRUE(encodePng(s, again));
        EXPECT_EQ(png, again);
    }
    }
}

TEST(PngEncode, TheUnusedTopByteOfAColorWordIsLeftOut) {
    // A mask color from a configuration file may carry one.
    RasterSurface s(3, 2, 0xFFFFFFFF);
    s.SetPixel(1, 1, 0x12345678);
    s.SetPixel(2, 1, 0x00345678);
    std::string png;
    ASSERT_TRUE(encodePng(s, png));
    int w = 0, h = 0, type = 0;
    EXPECT_EQ(decode(png, w, h, &type),
              (std::vector<Color>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x345678, 0x345678}));
    EXPECT_EQ(type, 3);
}

TEST(PngEncode, AnEmptySurfaceGivesNoPictureAndNoFile) {
    std::string png = "old";
    EXPECT_FALSE(encodePng(RasterSurface(0, 5), png));
    EXPECT_TRUE(png.empty());
    testing::TempDir dir;
    const std::string path = dir.write("keep.png", "old bytes");
    EXPECT_FALSE(writePng(RasterSurface(5, 0), path));
    EXPECT_EQ(testing::TempDir::read(path), "old bytes");
    ASSERT_TRUE(writePng(RasterSurface(2, 2, rgbColor(1, 2, 3)), path));
    int w = 0, h = 0;
    EXPECT_EQ(decode(testing::TempDir::read(path), w, h), std::vector<Color>(4, rgbColor(1, 2, 3)));
}

// The bands are deflated on helper threads when threads can be had, and in
// turn when not; the bytes must not tell which. A child process whose
// address space is capped just above what it has mapped cannot map a
// thread's stack, so every band there goes the no-thread way. Pure noise is
// the most a band can deflate to, which the encoder's fixed room must hold.
TEST(PngEncode, BandsEncodedInTurnWithoutThreadsGiveTheSameBytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own mappings do not stay within an address-space limit";
#else
    std::mt19937 rng(11);
    RasterSurface noise(1100, 700);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1100; ++x) noise.SetPixel(x, y, static_cast<Color>(rng() & 0xFFFFFF));
    std::string threaded;
    ASSERT_TRUE(encodePng(noise, threaded));
    int w = 0, h = 0;
    const std::vector<Color> px = decode(threaded, w, h);
    EXPECT_TRUE(std::equal(px.begin(), px.end(), noise.pixels()));

    testing::TempDir dir;
    const std::string path = dir.file("alone.png");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the encoder needs besides a stack: the bands' output and
        // the deflater's state, a few MiB; a thread's stack wants 8 MiB.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long long pages = 0;
        if (!statm || std::fscanf(statm, "%llu", &pages) != 1) ::_exit(3);
        std::fclose(statm);
        struct rlimit stack {};
        if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur < (8u << 20)) ::_exit(4);
        const struct rlimit cap = {pages * 4096 + (6u << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(3);
        // Stacks of threads that ended are kept for new ones: hold threads
        // until none is left and no new one can be mapped.
        std::mutex gate;
        gate.lock();
        std::vector<std::thread> held;
        try {
            while (held.size() < 256) held.emplace_back([&gate] { std::lock_guard<std::mutex> pass(gate); });
        } catch (const std::system_error&) {
        }
        if (held.size() == 256) ::_exit(5);  // threads could still be had: nothing shown
        std::string alone;
        if (!encodePng(noise, alone)) ::_exit(1);
        gate.unlock();
        for (std::thread& t : held) t.join();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool written = f && std::fwrite(alone.data(), 1, alone.size(), f) == alone.size();
        if (!f || std::fclose(f) != 0 || !written) ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4 || WEXITSTATUS(status) == 5) GTEST_SKIP() << "no way to refuse a thread here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::TempDir::read(path), threaded);
#endif
}

TEST(LargeBuffer, StartsOnALargePageTakesAnySizeAndRefusesCountsThatWrap) {
    auto big = allocateLargeArray<double>(3'000'000);
    ASSERT_TRUE(big);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big.get()) % (1u << 21), 0u);
    big[2'999'999] = 1.5;
    // A short tail past the last large page (a read block's spare bytes).
    auto block = allocateLargeArray<char>((std::size_t(1) << 21) + 9);
    ASSERT_TRUE(block);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % (1u << 21), 0u);
    block[(std::size_t(1) << 21) + 8] = 'x';
    EXPECT_TRUE(allocateLargeArray<char>(10));
    // Reserved space reads as zero, and so do whole pages handed back.
    auto reserved = reserveLargeArray<double>(1'000'000);
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved[999'999], 0.0);
    reserved[500'000] = 2.5;
    reserved[999'999] = 2.5;  // on the last page, which is only partly inside
    releasePages(reserved.get(), 1'000'000 * sizeof(double));
    EXPECT_EQ(reserved[500'000], 0.0);
    EXPECT_EQ(reserved[999'999], 2.5);
    EXPECT_FALSE(allocateLargeArray<double>(static_cast<std::size_t>(-1) / 4));
}

}  // namespace
}  // namespace gridtint
