// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/png_encode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cpu_count.h"
#include "platform/replace_file.h"

namespace gridtint {

namespace {

void putU32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

// Appends a chunk whose data already sits at out[start + 8 ...]: the length
// and type go in front of it, the CRC (over type and data) after it.
void closeChunk(std::string& out, std::size_t start) {
    const std::size_t length = out.size() - start - 8;
    for (int i = 0; i < 4; ++i) out[start + i] = static_cast<char>(length >> (24 - 8 * i));
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + start + 4), length + 4);
    putU32(out, static_cast<std::uint32_t>(crc));
}

void openChunk(std::string& out, const char type[4]) {
    out.append(4, '\0');
    out.append(type, 4);
}

// The colors of a picture that holds at most 256, in order of first
// appearance row by row, with a table from color to index. A painted view
// usually qualifies (the map's levels, the frame, the text, the window
// color): one byte a pixel then deflates in a third of the time.
class Palette {
public:
    bool build(const RasterSurface& surface) {
        slots_.assign(kSlots, kEmpty);
        const Color* px = surface.pixels();
        const std::size_t n = static_cast<std::size_t>(surface.width()) * surface.height();
        Color last = px[0] + 1;  // differs from the first pixel
        for (std::size_t i = 0; i < n; ++i) {
            if (px[i] == last) continue;  // runs of one color are the rule
            last = px[i];
            const Color rgb = last & kRgb;  // the word's top byte is not drawn
            std::size_t slot = find(rgb);
            if (slots_[slot] != kEmpty) continue;
            if (colors.size() == 256) return false;
            slots_[slot] = rgb;
            indices_[slot] = static_cast<unsigned char>(colors.size());
            colors.push_back(rgb);
        }
        return true;
    }

    // Only for colors of the picture.
    unsigned char indexOf(Color c) const { return indices_[find(c & kRgb)]; }

    std::vector<Color> colors;

private:
    static constexpr std::size_t kSlots = 1024;  // at most a quarter full
    static constexpr Color kRgb = 0xFFFFFF;
    static constexpr Color kEmpty = 0xFFFFFFFFu;  // never a key: keys have no top byte

    std::size_t find(Color c) const {
        std::size_t slot = (c * 2654435761u) >> 22;
        while (slots_[slot] != kEmpty && slots_[slot] != c) slot = (slot + 1) & (kSlots - 1);
        return slot;
    }

    std::vector<Color> slots_;
    unsigned char indices_[kSlots] = {};
};

// Rows are filtered "Up" (the difference to the row above): a map repeats
// its rows (all zeros then) or changes them at cell edges only, and Up costs
// one pass; it compressed the painted views we tried better than "Sub" and
// about as well as choosing a filter for every row.
class RowFilter {
public:
    RowFilter(const RasterSurface& surface, const Palette* palette)
        : surface_(surface), palette_(palette), width_(surface.width()) {
        if (palette_) {
            above_.assign(static_cast<std::size_t>(width_), 0);
            current_.resize(static_cast<std::size_t>(width_));
        }
    }

    // Filter byte and one byte (palette) or three (RGB) a pixel.
    static std::size_t rowBytes(int width, bool indexed) {
        return static_cast<std::size_t>(width) * (indexed ? 1 : 3) + 1;
    }
    std::size_t rowBytes() const { return rowBytes(width_, palette_ != nullptr); }

    // Row y filtered into out; rows are taken in order from the first one
    // asked for.
    void filter(int y, unsigned char* out) {
        const Color* row = surface_.pixels() + static_cast<std::size_t>(y) * width_;
        const Color* above = y > 0 ? row - width_ : nullptr;
        out[0] = 2;
        unsigned char* p = out + 1;
        if (palette_) {
            if (!started_ && above) indices(above, above_.data());
            started_ = true;
            indices(row, current_.data());
            for (int x = 0; x < width_; ++x) p[x] = static_cast<unsigned char>(current_[x] - above_[x]);
            above_.swap(current_);
            return;
        }
        for (int x = 0; x < width_; ++x, p += 3) {
            const Color c = row[x], u = above ? above[x] : 0;
            p[0] = static_cast<unsigned char>(redOf(c) - redOf(u));
            p[1] = static_cast<unsigned char>(greenOf(c) - greenOf(u));
            p[2] = static_cast<unsigned char>(blueOf(c) - blueOf(u));
        }
    }

private:
    void indices(const Color* row, unsigned char* out) const {
        Color last = row[0] + 1;
        unsigned char index = 0;
        for (int x = 0; x < width_; ++x) {
            if (row[x] != last) {
                last = row[x];
                index = palette_->indexOf(last);
            }
            out[x] = index;
        }
    }

    const RasterSurface& surface_;
    const Palette* palette_;
    const int width_;
    std::vector<unsigned char> above_, current_;
    bool started_ = false;
};

// Rows y0 to y1 - 1 as raw deflate data, ending on a byte boundary (a sync
// flush) or, for the last part, with the final block. adler is the Adler-32
// of the filtered bytes.
struct Part {
    int y0 = 0;
    int y1 = 0;
    bool last = false;
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
    std::size_t size = 0;
    uLong adler = 0;
    bool ok = false;
};

// zlib's usual window (32 KiB) and table sizes: smaller ones were no
// faster on painted views and compressed a little worse.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

void deflateWithZlib(const RasterSurface& surface, const Palette* palette, Part& part) {
    z_stream z{};
    if (deflateInit2(&z, kPngZlibLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) return;
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    try {
        RowFilter filter(surface, palette);
        const std::size_t rowBytes = filter.rowBytes();
        std::vector<unsigned char> row(rowBytes);
        // Room for zlib's own worst case of the band, with the sync flush's
        // few bytes, taken from the system untouched: only the pages the
        // output reaches are ever faulted in. The output never outgrows it.
        const std::size_t room =
            deflateBound(&z, static_cast<uLong>(rowBytes * static_cast<std::size_t>(part.y1 - part.y0))) + 64;
        part.bytes.reset(static_cast<unsigned char*>(std::malloc(room)));
        if (!part.bytes) return;
        z.next_out = part.bytes.get();
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 0xFFFFFFFFu));
        part.adler = adler32(0L, Z_NULL, 0);
        for (int y = part.y0; y <= part.y1; ++y) {
            const bool done = y == part.y1;
            if (!done) {
                filter.filter(y, row.data());
                part.adler = adler32_z(part.adler, row.data(), rowBytes);
                z.next_in = row.data();
                z.avail_in = static_cast<uInt>(rowBytes);
            }
            const int flush = !done ? Z_NO_FLUSH : part.last ? Z_FINISH : Z_SYNC_FLUSH;
            for (;;) {
                const int rc = deflate(&z, flush);
                // The room leaves bytes to spare: a full buffer would mean
                // output cut short, and no picture is better than a broken one.
                if (z.avail_out == 0) return;
                if (rc == Z_STREAM_END) break;
                if (rc != Z_OK && rc != Z_BUF_ERROR) return;
                if (flush == Z_FINISH) {
                    if (rc == Z_BUF_ERROR) return;  // no progress with room to write
                    continue;
                }
                if (z.avail_in == 0) break;  // taken (and, for a sync flush, written out)
            }
        }
        part.size = static_cast<std::size_t>(z.next_out - part.bytes.get());
        part.ok = true;
    } catch (const std::bad_alloc&) {
    }
}


bool encode(const RasterSurface& surface, std::string& out) {
    const int w = surface.width(), h = surface.height();
    Palette palette;
    const bool indexed = palette.build(surface);
    const Palette* table = indexed ? &palette : nullptr;
    const std::size_t rowBytes = RowFilter::rowBytes(w, indexed);
    if (rowBytes > 0x7FFFFFFFu) return false;  // zlib takes a row in one piece

    // Bands of rows deflated side by side and joined: each band but the
    // last ends on a byte boundary, and the checksum of the whole is
    // combined from theirs. The band count follows the picture's size
    // only, so that the bytes are the same on every machine.
    const std::size_t raw = rowBytes * static_cast<std::size_t>(h);
    const int bands = static_cast<int>(std::clamp<std::size_t>(raw / (std::size_t(1) << 18), 1, 4));
    std::vector<Part> parts(static_cast<std::size_t>(std::min(bands, h)));
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].y0 = static_cast<int>(static_cast<long long>(h) * static_cast<long long>(k) / parts.size());
        parts[k].y1 = static_cast<int>(static_cast<long long>(h) * static_cast<long long>(k + 1) / parts.size());
        parts[k].last = k + 1 == parts.size();
    }
    // zlib, not ISA-L's faster deflate: ISA-L's level 1 gave other bytes
    // for the same rows in about one process in a thousand (its output
    // followed where the process's memory was laid out), and a picture
    // saved twice must compare equal.
    void (*compressPart)(const RasterSurface&, const Palette*, Part&) = deflateWithZlib;
    // The bands are fixed; only how many run at once follows the cores.
    const std::size_t cores = static_cast<std::size_t>(usableCores());
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (k >= cores) {
            compressPart(surface, table, parts[k]);
            continue;
        }
        try {
            helpers.emplace_back(compressPart, std::cref(surface), table, std::ref(parts[k]));
        } catch (const std::system_error&) {
            compressPart(surface, table, parts[k]);  // no thread to be had: in turn
        }
    }
    compressPart(surface, table, parts[0]);
    for (std::thread& t : helpers) t.join();

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(reinterpret_cast<const char*>(kSignature), 8);
    std::size_t start = out.size();
    openChunk(out, "IHDR");
    putU32(out, static_cast<std::uint32_t>(w));
    putU32(out, static_cast<std::uint32_t>(h));
    // 8 bits, palette or RGB, deflate, filters, no interlace
    const char header[5] = {8, static_cast<char>(indexed ? 3 : 2), 0, 0, 0};
    out.append(header, 5);
    closeChunk(out, start);
    if (indexed) {
        start = out.size();
        openChunk(out, "PLTE");
        for (Color c : palette.colors) {
            const char rgb[3] = {static_cast<char>(redOf(c)), static_cast<char>(greenOf(c)), static_cast<char>(blueOf(c))};
            out.append(rgb, 3);
        }
        closeChunk(out, start);
    }

    // One IDAT: its length field holds 2^31 - 1, and the largest surface
    // (16384 a side) deflates to less even in the worst case.
    start = out.size();
    openChunk(out, "IDAT");
    // Deflate with the window the bands use, no dictionary, "fastest", and
    // the check bits that make the pair a multiple of 31.
    const int cmf = ((kWindowBits - 8) << 4) | 8;
    const char zlibHeader[2] = {static_cast<char>(cmf), static_cast<char>((31 - cmf * 256 % 31) % 31)};
    out.append(zlibHeader, 2);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (Part& part : parts) {
        if (!part.ok) return false;
        out.append(reinterpret_cast<const char*>(part.bytes.get()), part.size);
        adler = adler32_combine(adler, part.adler,
                                static_cast<z_off_t>(rowBytes * static_cast<std::size_t>(part.y1 - part.y0)));
        part.bytes.reset();
    }
    putU32(out, static_cast<std::uint32_t>(adler));
    if (out.size() - start - 8 > 0x7FFFFFFFu) return false;  // a chunk's length field
    closeChunk(out, start);

    start = out.size();
    openChunk(out, "IEND");
    closeChunk(out, start);
    return true;
}

}  // namespace

bool encodePng(const RasterSurface& surface, std::string& bytes) {
    bytes.clear();
    if (surface.width() <= 0 || surface.height() <= 0) return false;
    try {
        if (encode(surface, bytes)) return true;
    } catch (const std::bad_alloc&) {
    }
    bytes.clear();
    bytes.shrink_to_fit();
    return false;
}

bool writePng(const RasterSurface& surface, const std::string& path) {
    std::string bytes;
    return encodePng(surface, bytes) && replaceFileContents(path, bytes);
}

}  // namespace gridtint
