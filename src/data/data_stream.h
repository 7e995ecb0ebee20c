// A read-only byte stream over a data file with the meaning of the C
// library's formatted input on a text stream ("%lf", "%c" and the end-of-file
// indicator), built for speed: the file is read in large blocks and numbers
// are converted with std::from_chars, so memory stays bounded however long
// the file is (one block, and the longest single number).
//
// What it keeps from the C library, exactly as glibc's fscanf does it:
// - a number read skips leading white space (" \t\n\v\f\r"), then takes the
//   longest run of characters that can still continue a number (sign,
//   digits, one ".", an exponent with its sign, "0x" hex digits with a "p"
//   exponent, "inf", "infinity", "nan"); the characters taken are consumed
//   even when the read then fails. The value is that of the longest valid
//   prefix of the run, so "1e " and "100ergs" read as 1 and 100 (glibc
//   accepts such partial exponents), while "-", ".", "0x" and "infin" fail;
// - the end-of-file indicator is set by any attempt to take a character
//   beyond the last one, including the look-ahead that ends a number which
//   is the very last thing in the file, and it stays set;
// - CR LF reads as LF (a lone CR stays a character, and counts as white
//   space for numbers);
// - a read error of the file makes every later read fail without setting
//   the end-of-file indicator.
// What it does not do: honour the byte 0x1A as an end of file (a Linux text
// stream does not), follow the process locale (the decimal separator is
// always "."), or write.
//
// Speed: when a number is due and the block holds plain numbers (an optional
// "-", digits, an optional fraction or exponent, each ended by white space
// inside the block), the whole run of them is converted at once, split at
// white space over several threads when the run is long, and later number
// reads hand out the converted values in order. A value is handed out only
// where the one-at-a-time reading would give the same value, take the same
// characters and leave the end-of-file indicator alone, so the two cannot be
// told apart; a character read drops what is left of the run.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/large_buffer.h"
#include "platform/ui.h"

namespace gridtint {

// What identifies the contents of an open regular file without reading
// it: a change of any of these means the file may have changed.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// How runs of plain numbers are converted: by `threads` threads together
// once a run spans at least `parallelFrom` bytes, else on the calling
// thread. A run spans at most `runBytes`, which bounds the memory of the
// converted values; while one run is handed out the helpers convert the
// next. Tests make all three small to split tiny files at every place.
struct BulkOptions {
    int threads = 0;  // 0: as many as the machine has cores, at most DataStream::kMaxThreads
    std::size_t parallelFrom = std::size_t(1) << 16;
    std::size_t runBytes = std::size_t(1) << 18;
};

class DataStream {
public:
    // The block size is the amount read from the file at a time; tests use
    // tiny blocks to exercise every boundary.
    static constexpr std::size_t kDefaultBlock = std::size_t(1) << 21;
    explicit DataStream(std::size_t blockSize = kDefaultBlock, BulkOptions bulk = {});
    ~DataStream();
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Opens the file for reading from its start; false when it cannot be
    // opened or is a folder.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();

    // The stamp of the open file; false when none is open or it is not a
    // regular file (whose contents could change unseen).
    bool stamp(FileStamp& out) const;

    // One "%lf" conversion. Returns 1 with value set when a number was read,
    // 0 when the characters at hand do not form one (value unchanged), and
    // -1 when the end of the file came before any character of a number.
    int readDouble(double& value) {
        if (next_ < count_) {
            value = vals_[next_];
            pos_ = ends_[next_];
            ++next_;
            return 1;
        }
        return readDoubleFresh(value);
    }

    // One "%c" conversion: the next character (0..255), or -1 at the end of
    // the file (which sets the end-of-file indicator).
    int readChar() {
        dropConverted();
        if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_++]);
        int c = peek();
        if (c >= 0) ++pos_;
        return c;
    }

    // The end-of-file indicator.
    bool eof() const { return eof_; }

    // Files of at least this many bytes report how far their reading has
    // come: a long read should show that it moves.
    static constexpr long long kProgressFrom = 32LL << 20;
    // From now on, each block read tells ui how far into the open file the
    // reading is (percent, only when it changes) if the file holds at least
    // fromBytes; closing the stream then reports the end (-1). Reading
    // itself is not changed by it.
    void reportProgressTo(Ui& ui, long long fromBytes = kProgressFrom);

    // The white space that separates numbers in the C locale.
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static constexpr int kMaxThreads = 8;

private:
    class Workers;
    // One part of a run: block positions from..to, `to` at white space.
    struct Run {
        std::size_t from = 0, to = 0;
        std::size_t first = 0;  // where its values go in vals_ and ends_
        std::size_t n = 0;
        bool whole = false;     // every number of the part was converted
    };

    void dropConverted() {
        next_ = count_ = 0;
        parts_ = part_ = 0;
    }
    bool nextPart();

    int peek();
    bool refill();
    int readDoubleFresh(double& value);
    int readDoubleSlow(double& value);
    std::size_t convertAhead();
    void convertRun(Run& run);
    std::size_t runEnd(std::size_t from) const;
    void planRuns(Run* runs, int parts, std::size_t from, std::size_t to, std::size_t firstWeight,
                  std::size_t otherWeight, int bank) const;
    void startNext(std::size_t from, int bank);
    void settleNext();

    std::size_t block_;
    BulkOptions bulk_;
    std::FILE* file_ = nullptr;
    LargeArray<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool heldCr_ = false;     // a CR held back until the next block shows what follows it
    bool fileDone_ = false;   // no bytes left in the file beyond the buffer
    bool eof_ = false;
    bool failed_ = false;     // the file could not be read: no more characters, no end of file
    double value_ = 0;
    std::string token_;
    // Numbers converted ahead: value and the block position after it.
    LargeArray<double> vals_;
    LargeArray<std::uint32_t> ends_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    // The converted values stand in parts, one a thread, in reading order.
    std::size_t partFirst_[kMaxThreads] = {};
    std::size_t partCount_[kMaxThreads] = {};
    int parts_ = 0;
    int part_ = 0;
    Workers* workers_ = nullptr;  // started at the first long run
    // Values go to two banks: the run being handed out, and the next one,
    // which the helpers convert meanwhile.
    std::size_t bankSize_ = 0;
    Run nextRuns_[kMaxThreads];
    int nextParts_ = 0;
    int nextBank_ = 0;
    std::function<void(int)> nextJob_;
    // Progress reports: where to, the file's size, bytes read so far, and
    // the last percentage told (-1: none yet).
    Ui* progressUi_ = nullptr;
    long long progressTotal_ = 0;
    long long bytesRead_ = 0;
    int lastPercent_ = -1;
};

}  // namespace gridtint
