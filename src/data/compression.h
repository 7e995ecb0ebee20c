// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed data files: which compression a file's content is in, told by
// its first bytes (never by its name), and the decompressors that turn the
// compressed stream back into the text the reader reads.
//
// It does not read records or lines; the block reader takes the text from a
// Decompressor as it would take it from the file. gzip (several members
// after one another, as gzip and pigz write them, and zero bytes padding
// the file after them, included), bzip2 (several
// streams), xz (several streams) and zstd (several frames) are read.
//
// Threads: a Decompressor is used by one thread at a time; the functions
// here share nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace gridtint {

enum class Compression { None, Gzip, Bzip2, Xz, Zstd };

// "gzip", "bzip2", "xz", "zstd"; "" for None.
const char* compressionName(Compression c);

// The compression whose magic bytes the first n bytes of a file begin with;
// None when they begin with none (or are too few to tell).
Compression compressionOfBytes(const unsigned char* bytes, std::size_t n);
// The compression of the content of path, from its first bytes; None when
// it is not compressed, cannot be opened, or is not a regular file.
Compression compressionOfFile(const std::string& path);

// The first bytes of a file's content, decompressed when it is compressed.
struct FileHead {
    bool opened = false;  // false: no such file, a folder, a pipe or a socket
    Compression compression = Compression::None;
    // Up to the bytes asked for; fewer when the content is shorter, or when
    // the compressed stream ends early or is damaged before that many.
    std::string bytes;
    // Why fewer bytes came than the content should hold: the decompressor's
    // message (see Decompressor::problem), or a read error. Empty otherwise.
    std::string problem;
};
// The same for a file open as fd, read from its start without moving its
// position.
Compression compressionOfOpenFile(int fd);

// Reads at most maxBytes of the content of path (the detection of a file's
// layout looks at its first 64 KiB). Opens and closes the file itself; a
// pipe or socket is not opened (its bytes could not be read again).
FileHead readFileHead(const std::string& path, std::size_t maxBytes);

// Turns the compressed content of an open file into its text, from where
// the file stands (normally its start) to its end.
class Decompressor {
public:
    // A decompressor of kind (not None) reading from file, which stays the
    // caller's; nullptr when its memory cannot be had.
    static std::unique_ptr<Decompressor> make(Compression kind, std::FILE* file);
    virtual ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Writes up to n bytes of text into out and returns how many. Fewer
    // than n only when the text is at its end, or when the stream cannot be
    // decompressed further (failed() then says so); 0 once nothing more
    // comes.
    std::size_t read(char* out, std::size_t n);

    bool failed() const { return !problem_.empty(); }
    // What went wrong, naming where: the stream is cut short (the file ends
    // before the stream's end), damaged (at which byte of the file the
    // decompressor gave up), followed by bytes that are no stream of its
    // kind, or the file could not be read. Empty while nothing did.
    const std::string& problem() const { return problem_; }
    // Bytes of the file the decompressor has taken so far: how far the
    // reading has come, for progress reports.
    long long compressedBytes() const { return taken_; }
    Compression kind() const { return kind_; }

protected:
    Decompressor(Compression kind, std::FILE* file);

    // What one decode call found.
    enum class Step {
        Going,      // took input or gave output (or needs more input)
        StreamEnd,  // a complete stream (member, frame) ends here
        Damaged,    // the data cannot be decompressed
    };
    // Decodes from in (inLen bytes) into out (outLen bytes of room),
    // advancing both; inputEnds says no input follows what is given.
    virtual Step decode(const unsigned char*& in, std::size_t& inLen, unsigned char*& out,
                        std::size_t& outLen, bool inputEnds) = 0;
    // Gets ready for another stream after StreamEnd; false when it cannot.
    virtual bool restart() = 0;

private:
    bool refillInput();
    void skipZeroPadding();
    void fail(const std::string& problem);

    Compression kind_;
    std::FILE* file_;
    std::unique_ptr<unsigned char[]> input_;
    std::size_t inPos_ = 0, inEnd_ = 0;
    bool fileEnded_ = false;
    bool done_ = false;
    long long taken_ = 0;   // input bytes the decoder took
    long long given_ = 0;   // text bytes it gave
    std::string problem_;
};

}  // namespace gridtint
