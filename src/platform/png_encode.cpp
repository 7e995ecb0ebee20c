#include "platform/png_encode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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

// The row as filter byte and RGB triples, filtered "Up": the difference to
// the row above. A map repeats its rows (all zeros then) or changes them at
// cell edges only, and Up costs one pass; it compressed the painted views
// we tried better than "Sub" and about as well as choosing a filter for
// every row.
void filterRow(const Color* row, const Color* above, int width, unsigned char* out) {
    out[0] = 2;
    unsigned char* p = out + 1;
    if (above == nullptr) {  // Up from the first row takes zeros above it
        for (int x = 0; x < width; ++x, p += 3) {
            const Color c = row[x];
            p[0] = static_cast<unsigned char>(redOf(c));
            p[1] = static_cast<unsigned char>(greenOf(c));
            p[2] = static_cast<unsigned char>(blueOf(c));
        }
        return;
    }
    for (int x = 0; x < width; ++x, p += 3) {
        const Color c = row[x], u = above[x];
        p[0] = static_cast<unsigned char>(redOf(c) - redOf(u));
        p[1] = static_cast<unsigned char>(greenOf(c) - greenOf(u));
        p[2] = static_cast<unsigned char>(blueOf(c) - blueOf(u));
    }
}

// Rows y0 to y1 - 1 as raw deflate data, ending on a byte boundary (a sync
// flush) or, for the last part, with the final block. adler is the Adler-32
// of the filtered bytes.
struct Part {
    int y0 = 0;
    int y1 = 0;
    bool last = false;
    std::string bytes;
    uLong adler = 0;
    bool ok = false;
};

void compressPart(const RasterSurface& surface, Part& part) {
    try {
        const int w = surface.width();
        z_stream z{};
        if (deflateInit2(&z, kPngZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        struct End {
            z_stream& z;
            ~End() { deflateEnd(&z); }
        } end{z};
        const std::size_t rowBytes = static_cast<std::size_t>(w) * 3 + 1;
        std::vector<unsigned char> row(rowBytes);
        std::string& out = part.bytes;
        // Output grows in steps; a picture of flat colors needs a small part
        // of its raw size.
        const std::size_t step = std::max<std::size_t>(rowBytes * static_cast<std::size_t>(part.y1 - part.y0) / 16,
                                                       std::size_t(1) << 16);
        const Color* pixels = surface.pixels();
        part.adler = adler32(0L, Z_NULL, 0);
        for (int y = part.y0; y <= part.y1; ++y) {
            const bool done = y == part.y1;
            if (!done) {
                const Color* r = pixels + static_cast<std::size_t>(y) * w;
                filterRow(r, y > 0 ? r - w : nullptr, w, row.data());
                part.adler = adler32_z(part.adler, row.data(), rowBytes);
                z.next_in = row.data();
                z.avail_in = static_cast<uInt>(rowBytes);
            }
            const int flush = !done ? Z_NO_FLUSH : part.last ? Z_FINISH : Z_SYNC_FLUSH;
            for (;;) {
                if (z.avail_out == 0) {
                    const std::size_t used = out.size();
                    out.resize(used + step);
                    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
                    z.avail_out = static_cast<uInt>(step);
                }
                const int rc = deflate(&z, flush);
                if (rc == Z_STREAM_END) break;
                if (rc != Z_OK && rc != Z_BUF_ERROR) return;
                if (z.avail_out == 0) continue;  // more may be waiting
                if (flush == Z_FINISH) {
                    if (rc == Z_BUF_ERROR) return;  // no progress with room to write
                    continue;
                }
                if (z.avail_in == 0) break;  // taken (and, for a sync flush, written out)
            }
        }
        out.resize(out.size() - z.avail_out);
        part.ok = true;
    } catch (const std::bad_alloc&) {
        part.bytes.clear();
    }
}

bool encode(const RasterSurface& surface, std::string& out) {
    const int w = surface.width(), h = surface.height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3 + 1;
    if (rowBytes > 0x7FFFFFFFu) return false;  // zlib takes a row in one piece

    // Bands of rows deflated side by side and joined: each band but the
    // last ends on a byte boundary, and the checksum of the whole is
    // combined from theirs. The band count follows the picture's size
    // only, so that the bytes are the same on every machine.
    const std::size_t raw = rowBytes * static_cast<std::size_t>(h);
    const int bands = static_cast<int>(std::clamp<std::size_t>(raw / (std::size_t(1) << 19), 1, 4));
    std::vector<Part> parts(static_cast<std::size_t>(std::min(bands, h)));
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].y0 = static_cast<int>(static_cast<long long>(h) * static_cast<long long>(k) / parts.size());
        parts[k].y1 = static_cast<int>(static_cast<long long>(h) * static_cast<long long>(k + 1) / parts.size());
        parts[k].last = k + 1 == parts.size();
    }
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        try {
            helpers.emplace_back(compressPart, std::cref(surface), std::ref(parts[k]));
        } catch (const std::system_error&) {
            compressPart(surface, parts[k]);  // no thread to be had: in turn
        }
    }
    compressPart(surface, parts[0]);
    for (std::thread& t : helpers) t.join();

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(reinterpret_cast<const char*>(kSignature), 8);
    std::size_t start = out.size();
    openChunk(out, "IHDR");
    putU32(out, static_cast<std::uint32_t>(w));
    putU32(out, static_cast<std::uint32_t>(h));
    const char header[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, filters, no interlace
    out.append(header, 5);
    closeChunk(out, start);

    // One IDAT: its length field holds 2^31 - 1, and the largest surface
    // (16384 a side) deflates to less even in the worst case.
    start = out.size();
    openChunk(out, "IDAT");
    const char zlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
    out.append(zlibHeader, 2);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (Part& part : parts) {
        if (!part.ok) return false;
        out += part.bytes;
        adler = adler32_combine(adler, part.adler,
                                static_cast<z_off_t>(rowBytes * static_cast<std::size_t>(part.y1 - part.y0)));
        std::string().swap(part.bytes);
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
