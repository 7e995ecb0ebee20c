// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/compression.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#ifdef GRIDTINT_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

#include "platform/cfile.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// Enough input at a time that the system's reads cost little beside the
// decoding, little enough to stay beside the 64 MB the reading may take.
constexpr std::size_t kInputBlock = std::size_t(1) << 20;

// The decoders take their room as 32-bit counts.
constexpr std::size_t kMaxCall = std::size_t(1) << 30;
// Input is given to a decoder this much at a time, so that a failure is
// placed within that many bytes of the file.
constexpr std::size_t kInputCall = std::size_t(1) << 16;

// Moves a decode call's input and output on by what it took and gave.
void moveOn(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen, std::size_t took,
            std::size_t gave) {
    in += took;
    inLen -= took;
    out += gave;
    outLen -= gave;
}

#ifdef GRIDTINT_HAVE_ISAL
// gzip with ISA-L's inflate, several times faster than zlib's on the text
// of number tables.
class GzipDecompressor final : public Decompressor {
public:
    GzipDecompressor(std::FILE* f) : Decompressor(Compression::Gzip, f), state_(new (std::nothrow) inflate_state) {
        if (state_) restart();
    }
    bool ready() const { return state_ != nullptr; }

protected:
    Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen,
                bool) override {
        inflate_state& z = *state_;
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = static_cast<std::uint32_t>(std::min(inLen, kMaxCall));
        z.next_out = out;
        z.avail_out = static_cast<std::uint32_t>(std::min(outLen, kMaxCall));
        const std::size_t inGiven = z.avail_in, outGiven = z.avail_out;
        const int ret = isal_inflate(&z);
        moveOn(in, inLen, out, outLen, inGiven - z.avail_in, outGiven - z.avail_out);
        if (ret < 0) return Step::Damaged;
        if (z.block_state == ISAL_BLOCK_FINISH) return Step::StreamEnd;
        return Step::Going;
    }
    bool restart() override {
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_GZIP;
        return true;
    }

private:
    std::unique_ptr<inflate_state> state_;
};
#else
class GzipDecompressor final : public Decompressor {
public:
    GzipDecompressor(std::FILE* f) : Decompressor(Compression::Gzip, f) {
        ready_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
    }
    ~GzipDecompressor() override {
        if (ready_) inflateEnd(&z_);
    }
    bool ready() const { return ready_; }

protected:
    Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen,
                bool) override {
        z_.next_in = const_cast<unsigned char*>(in);
        z_.avail_in = static_cast<uInt>(std::min(inLen, kMaxCall));
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(std::min(outLen, kMaxCall));
        const std::size_t inGiven = z_.avail_in, outGiven = z_.avail_out;
        const int ret = inflate(&z_, Z_NO_FLUSH);
        moveOn(in, inLen, out, outLen, inGiven - z_.avail_in, outGiven - z_.avail_out);
        if (ret == Z_STREAM_END) return Step::StreamEnd;
        if (ret == Z_OK || ret == Z_BUF_ERROR) return Step::Going;
        return Step::Damaged;
    }
    bool restart() override { return inflateReset(&z_) == Z_OK; }

private:
    z_stream z_{};
    bool ready_ = false;
};
#endif

class Bzip2Decompressor final : public Decompressor {
public:
    Bzip2Decompressor(std::FILE* f) : Decompressor(Compression::Bzip2, f) {
        ready_ = BZ2_bzDecompressInit(&z_, 0, 0) == BZ_OK;
    }
    ~Bzip2Decompressor() override {
        if (ready_) BZ2_bzDecompressEnd(&z_);
    }
    bool ready() const { return ready_; }

protected:
    Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen,
                bool) override {
        z_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
        z_.avail_in = static_cast<unsigned>(std::min(inLen, kMaxCall));
        z_.next_out = reinterpret_cast<char*>(out);
        z_.avail_out = static_cast<unsigned>(std::min(outLen, kMaxCall));
        const std::size_t inGiven = z_.avail_in, outGiven = z_.avail_out;
        const int ret = BZ2_bzDecompress(&z_);
        moveOn(in, inLen, out, outLen, inGiven - z_.avail_in, outGiven - z_.avail_out);
        if (ret == BZ_STREAM_END) return Step::StreamEnd;
        if (ret == BZ_OK) return Step::Going;
        return Step::Damaged;
    }
    bool restart() override {
        if (ready_) BZ2_bzDecompressEnd(&z_);
        z_ = bz_stream{};
        ready_ = BZ2_bzDecompressInit(&z_, 0, 0) == BZ_OK;
        return ready_;
    }

private:
    bz_stream z_{};
    bool ready_ = false;
};

class XzDecompressor final : public Decompressor {
public:
    XzDecompressor(std::FILE* f) : Decompressor(Compression::Xz, f) {
        // Streams one after another read as one, as xz reads them.
        ready_ = lzma_stream_decoder(&z_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
    }
    ~XzDecompressor() override { lzma_end(&z_); }
    bool ready() const { return ready_; }

protected:
    Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen,
                bool inputEnds) override {
        z_.next_in = in;
        z_.avail_in = inLen;
        z_.next_out = out;
        z_.avail_out = outLen;
        const lzma_ret ret = lzma_code(&z_, inputEnds ? LZMA_FINISH : LZMA_RUN);
        in = z_.next_in;
        inLen = z_.avail_in;
        out = z_.next_out;
        outLen = z_.avail_out;
        if (ret == LZMA_STREAM_END) return Step::StreamEnd;
        // No progress (LZMA_BUF_ERROR) is judged by the caller: a stream cut
        // short where the input ends.
        if (ret == LZMA_OK || ret == LZMA_BUF_ERROR) return Step::Going;
        return Step::Damaged;
    }
    // The concatenated decoder reads every stream; its end is the file's.
    bool restart() override { return false; }

private:
    lzma_stream z_ = LZMA_STREAM_INIT;
    bool ready_ = false;
};

class ZstdDecompressor final : public Decompressor {
public:
    ZstdDecompressor(std::FILE* f) : Decompressor(Compression::Zstd, f), z_(ZSTD_createDStream()) {
        if (z_ && ZSTD_isError(ZSTD_initDStream(z_))) {
            ZSTD_freeDStream(z_);
            z_ = nullptr;
        }
    }
    ~ZstdDecompressor() override { ZSTD_freeDStream(z_); }
    bool ready() const { return z_ != nullptr; }

protected:
    Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out, std::size_t& outLen,
                bool) override {
        ZSTD_inBuffer input{in, inLen, 0};
        ZSTD_outBuffer output{out, outLen, 0};
        const std::size_t ret = ZSTD_decompressStream(z_, &output, &input);
        moveOn(in, inLen, out, outLen, input.pos, output.pos);
        if (ZSTD_isError(ret)) return Step::Damaged;
        // 0: a frame is decoded and flushed whole; the next frame, if any,
        // goes on through the same stream.
        return ret == 0 ? Step::StreamEnd : Step::Going;
    }
    bool restart() override { return true; }

private:
    ZSTD_DStream* z_;
};

template <class D>
std::unique_ptr<Decompressor> made(std::FILE* f) {
    auto d = std::unique_ptr<D>(new (std::nothrow) D(f));
    if (!d || !d->ready()) return nullptr;
    return d;
}

// The first bytes of an open file without moving its position: only a
// regular file can be read twice.
std::size_t readMagic(int fd, unsigned char* bytes, std::size_t n) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const ssize_t got = ::pread(fd, bytes, n, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace

const char* compressionName(Compression c) {
    switch (c) {
        case Compression::Gzip: return "gzip";
        case Compression::Bzip2: return "bzip2";
        case Compression::Xz: return "xz";
        case Compression::Zstd: return "zstd";
        case Compression::None: break;
    }
    return "";
}

Compression compressionOfBytes(const unsigned char* b, std::size_t n) {
    if (n >= 3 && b[0] == 0x1f && b[1] == 0x8b && b[2] == 8) return Compression::Gzip;
    if (n >= 4 && b[0] == 'B' && b[1] == 'Z' && b[2] == 'h' && b[3] >= '1' && b[3] <= '9')
        return Compression::Bzip2;
    if (n >= 6 && std::memcmp(b, "\xFD" "7zXZ\0", 6) == 0) return Compression::Xz;
    if (n >= 4 && b[0] == 0x28 && b[1] == 0xb5 && b[2] == 0x2f && b[3] == 0xfd) return Compression::Zstd;
    return Compression::None;
}

Compression compressionOfOpenFile(int fd) {
    unsigned char magic[6];
    return compressionOfBytes(magic, readMagic(fd, magic, sizeof magic));
}

Compression compressionOfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Compression::None;
    unsigned char magic[6];
    const std::size_t n = readMagic(fd, magic, sizeof magic);
    ::close(fd);
    return compressionOfBytes(magic, n);
}

FileHead readFileHead(const std::string& path, std::size_t maxBytes) {
    FileHead head;
    CFile file(openFileToRead(path, "rb"));
    if (!file) return head;
    head.opened = true;
    head.compression = compressionOfOpenFile(::fileno(file.get()));
    head.bytes.resize(maxBytes);
    std::size_t got = 0;
    if (head.compression == Compression::None) {
        got = std::fread(head.bytes.data(), 1, maxBytes, file.get());
        if (got < maxBytes && std::ferror(file.get())) head.problem = "The file could not be read to its end";
    } else if (std::unique_ptr<Decompressor> d = Decompressor::make(head.compression, file.get())) {
        got = d->read(head.bytes.data(), maxBytes);
        head.problem = d->problem();
    } else {
        head.problem = "Memory allocation failure";
    }
    head.bytes.resize(got);
    return head;
}

std::unique_ptr<Decompressor> Decompressor::make(Compression kind, std::FILE* file) {
    switch (kind) {
        case Compression::Gzip: return made<GzipDecompressor>(file);
        case Compression::Bzip2: return made<Bzip2Decompressor>(file);
        case Compression::Xz: return made<XzDecompressor>(file);
        case Compression::Zstd: return made<ZstdDecompressor>(file);
        case Compression::None: break;
    }
    return nullptr;
}

Decompressor::Decompressor(Compression kind, std::FILE* file)
    : kind_(kind), file_(file), input_(new (std::nothrow) unsigned char[kInputBlock]) {
    if (!input_) fail("Memory allocation failure");
}

Decompressor::~Decompressor() = default;

void Decompressor::fail(const std::string& problem) {
    problem_ = problem;
    done_ = true;
}

// Moves what is left of the input to the front and reads more after it.
// false when nothing more could be had (fileEnded_ then says why, or the
// read failed, which fails the decompressor).
bool Decompressor::refillInput() {
    if (fileEnded_) return false;
    if (inPos_ > 0) {
        std::memmove(input_.get(), input_.get() + inPos_, inEnd_ - inPos_);
        inEnd_ -= inPos_;
        inPos_ = 0;
    }
    if (inEnd_ == kInputBlock) return false;
    const std::size_t got = std::fread(input_.get() + inEnd_, 1, kInputBlock - inEnd_, file_);
    inEnd_ += got;
    if (inEnd_ < kInputBlock) {
        fileEnded_ = true;
        if (std::ferror(file_)) {
            fail(formatText("The file could not be read after byte %lld", taken_ + static_cast<long long>(inEnd_)));
            return false;
        }
    }
    return got > 0;
}

// Zero bytes that end the file after a gzip member, as tape and block
// tools pad it, are no member (gzip itself passes over them): taken up to
// the file's end, or up to the first other byte, which must begin one.
void Decompressor::skipZeroPadding() {
    for (;;) {
        while (inPos_ < inEnd_ && input_[inPos_] == 0) {
            ++inPos_;
            ++taken_;
        }
        if (inPos_ < inEnd_ || fileEnded_ || !refillInput()) return;
    }
}

std::size_t Decompressor::read(char* text, std::size_t n) {
    auto* out = reinterpret_cast<unsigned char*>(text);
    std::size_t room = n;
    const char* name = compressionName(kind_);
    while (room > 0 && !done_) {
        if (inPos_ == inEnd_ && !fileEnded_) {
            refillInput();
            if (failed()) break;
        }
        const unsigned char* in = input_.get() + inPos_;
        std::size_t inLen = std::min(inEnd_ - inPos_, kInputCall);
        const bool last = fileEnded_ && inPos_ + inLen == inEnd_;
        const std::size_t inBefore = inLen, roomBefore = room;
        const Step step = decode(in, inLen, out, room, last);
        inPos_ += inBefore - inLen;
        taken_ += static_cast<long long>(inBefore - inLen);
        given_ += static_cast<long long>(roomBefore - room);
        if (step == Step::Damaged) {
            fail(formatText("The %s data of the file is damaged: it cannot be decompressed past byte %lld "
                            "(after %lld bytes of text)",
                            name, taken_, given_));
            break;
        }
        if (step == Step::StreamEnd) {
            // Another stream may follow the one that ended, as when
            // compressed files are joined; the file's end ends the text.
            if (inPos_ == inEnd_ && !fileEnded_) refillInput();
            if (failed()) break;
            if (kind_ == Compression::Gzip) skipZeroPadding();
            if (failed()) break;
            if (inPos_ == inEnd_) {
                done_ = true;
                break;
            }
            if (!restart()) {
                fail(formatText("The %s data of the file is followed by bytes that are not %s data, from byte %lld",
                                name, name, taken_));
                break;
            }
            continue;
        }
        if (inBefore != inLen || roomBefore != room) continue;
        // Nothing moved: the decoder needs input that is not there.
        if (!fileEnded_ && refillInput()) continue;
        if (failed()) break;
        if (fileEnded_ && inPos_ == inEnd_)
            fail(formatText("The %s data of the file is cut short: the file ends after byte %lld, "
                            "before the end of its compressed stream (after %lld bytes of text)",
                            name, taken_, given_));
        else
            fail(formatText("The %s data of the file is damaged: it cannot be decompressed past byte %lld "
                            "(after %lld bytes of text)",
                            name, taken_, given_));
    }
    return n - room;
}

}  // namespace gridtint
