// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed copies of test data, made in memory with the libraries the
// command-line tools are built on, at the tools' default levels: gzip -6,
// bzip2 -9, xz -6 (with its CRC64 check), zstd -3.
#pragma once

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>
#include <string>

#include "data/compression.h"

namespace gridtint::testing {

// Each library helper allocates an output buffer for the worst case, compresses the whole text
// into it in memory, and cuts it to the length produced. A compression failure is thrown as
// std::runtime_error, so a test never goes on with partial data. compressedBytes chooses the
// helper and its level from a Compression value.
inline std::string gzipBytes(const std::string& text, int level = 6) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Asked for after deflateInit2, because the bound depends on the stream's settings.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // The buffer holds the worst case, so one call with Z_FINISH must reach the end of the stream.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string bzip2Bytes(const std::string& text, int blockSize = 9) {
    // One percent plus 600 bytes is the room bzip2 asks for: 1000 bytes of text get 1610. The call
    // takes size as the capacity and replaces it with the length written.
    unsigned int size = static_cast<unsigned int>(text.size() + text.size() / 100 + 600);
    std::string out(size, '\0');
    if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                 static_cast<unsigned int>(text.size()), blockSize, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2");
    out.resize(size);
    return out;
}

inline std::string xzBytes(const std::string& text, uint32_t preset = 6) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // The encoder starts writing at pos and moves it past the last byte, which makes it the final
    // length.
    std::size_t pos = 0;
    if (lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                                text.size(), reinterpret_cast<uint8_t*>(out.data()), &pos, out.size()) != LZMA_OK)
        throw std::runtime_error("xz");
    out.resize(pos);
    return out;
}

// With the content checksum, which the zstd tool writes by default.
inline std::string zstdBytes(const std::string& text, int level = 3) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    const std::size_t n = ZSTD_compress2(c, out.data(), out.size(), text.data(), text.size());
    // Freed before the error test, so the context is released on the throwing path too.
    ZSTD_freeCCtx(c);
    // n is either a length or an error code, so it must be tested before it is used as a size.
    if (ZSTD_isError(n)) throw std::runtime_error("zstd");
    out.resize(n);
    return out;
}

// fast: the quickest levels, for many small inputs.
inline std::string compressedBytes(Compression kind, const std::string& text, bool fast = false) {
    switch (kind) {
        case Compression::Gzip: return gzipBytes(text, fast ? 1 : 6);
        case Compression::Bzip2: return bzip2Bytes(text, fast ? 1 : 9);
        case Compression::Xz: return xzBytes(text, fast ? 0 : 6);
        case Compression::Zstd: return zstdBytes(text, fast ? 1 : 3);
        // Leaves the switch, and the text is returned unchanged.
        case Compression::None: break;
    }
    return text;
}

}  // namespace gridtint::testing
