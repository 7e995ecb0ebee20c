// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only byte stream over a data file with the meaning of the C
// library's formatted input on a text stream ("%lf", "%c" and the end-of-file
// indicator), built for speed: the file is read in large blocks and numbers
// are converted by the one number rule (fast_number.h), so memory stays
// bounded however long the file is (one block, and the longest number).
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
// sign, digits, an optional fraction or exponent, or nan, inf, infinity,
// each ended by white space inside the block), the whole run of them is converted at once, split at
// white space over several threads when the run is long, and later number
// reads hand out the converted values in order. A value is handed out only
// where the one-at-a-time reading would give the same value, take the same
// characters and leave the end-of-file indicator alone, so the two cannot be
// told apart; a character read drops what is left of the run.
//
// Its parts: block_reader.h reads the blocks, fast_number.h converts plain
// numbers, bulk_converter.h plans and converts runs (with worker_pool.h's
// threads), number_scanner.h scans the rest one character at a time.
//
// Threads: a DataStream belongs to the thread that made it; every member is
// called there. Its helper threads only ever read the current block or the
// next one, read ahead, and write converted values the stream does not look
// at until they are done; the stream waits for them before a block they
// read is replaced, and before it closes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/block_reader.h"
#include "data/bulk_converter.h"
#include "data/fast_number.h"
#include "platform/ui.h"

namespace gridtint {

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
    // Opens bytes the caller read from a data file at an offset of its
    // choice (a grown file's new bytes, one line of a large one) in place
    // of the file: they are read as a file of those bytes would be, by
    // the same rules (see BlockReader::openText). Nothing is read ahead.
    void openText(std::string_view text, bool atFileStart) {
        close();
        blocks_.openText(text.data(), text.size(), atFileStart);
    }
    bool isOpen() const { return blocks_.isOpen(); }
    void close();

    // The stamp of the open file; false when none is open or it is not a
    // regular file (whose contents could change unseen).
    bool stamp(FileStamp& out) const { return blocks_.stamp(out); }
    // What the stream's last file gave up to its close (see
    // BlockReader::lastRead): call after close().
    const FileRead& lastRead() const { return blocks_.lastRead(); }

    // One "%lf" conversion. Returns 1 with value set when a number was read,
    // 0 when the characters at hand do not form one (value unchanged), and
    // -1 when the end of the file came before any character of a number.
    int readDouble(double& value) {
        if (bulk_.take(value, blocks_.pos())) return 1;
        return readDoubleFresh(value);
    }

    // readDouble for plain numbers (see convertPlainNumber) alone: 1 with
    // value set for one, -1 at the end of the text, and kNotPlain, with
    // nothing taken, where any other token stands, or a number that the
    // block does not end (the careful scanner's, which this leaves alone).
    static constexpr int kNotPlain = -2;
    int readPlainDouble(double& value) {
        if (bulk_.take(value, blocks_.pos())) return 1;
        return readPlainFresh(value);
    }

    // Reads the lines of the open file through a FieldSplitter (see
    // field_splitter.h): the numbers read are then what it makes of them.
    // Call after open, before the first read.
    void splitFields(const FieldLayout& layout);
    // The splitter's problem with the first line that is no record, for
    // the message of the read that stopped there; empty otherwise.
    std::string splitProblem() const { return blocks_.splitProblem(); }

    // How many numbers a record of the file holds, when the reader knows:
    // numbers that repeat the one a record before them are then not
    // converted again (see BulkConverter::setRecordWidth). Values and
    // reading are the same either way.
    void setRecordWidth(int width) { bulk_.setRecordWidth(width); }

    // The values the next readDouble calls would hand out without looking
    // at the file, in order: their count, and where they stand (valid until
    // the next call of any other member). Loops over millions of numbers
    // take them in batches.
    std::size_t readyValues(const double*& values) const {
        return bulk_.ready(values);
    }
    // Takes the first n (1..readyValues()) of them: what n readDouble calls
    // returning 1 would do.
    void takeValues(std::size_t n) { bulk_.skip(n, blocks_.pos()); }

    // One "%c" conversion: the next character (0..255), or -1 at the end of
    // the file (which sets the end-of-file indicator).
    int readChar() {
        bulk_.drop();
        const int c = blocks_.peek();
        if (c >= 0) blocks_.advance();
        return c;
    }

    // The end-of-file indicator.
    bool eof() const { return blocks_.eof(); }

    // How many characters of the text were taken (CR LF counting as one,
    // a byte-order mark as none): after a number, where it ends. Not for a
    // reading through a FieldSplitter, whose text is made anew.
    long long textOffset() { return blocks_.textOffset(); }

    // Files of at least this many bytes report how far their reading has
    // come: a long read should show that it moves.
    static constexpr long long kProgressFrom = 32LL << 20;
    // From now on, each block read tells ui how far into the open file the
    // reading is (percent, only when it changes) if the file holds at least
    // fromBytes; closing the stream then reports the end (-1). Reading
    // itself is not changed by it, unless ui asks to stop: before each
    // block, whatever the file's size, ui.cancelRequested() is asked, and
    // once it says yes no character is read any more (as after a read
    // error: reads fail, the end-of-file indicator stays clear) and
    // cancelled() is true until the next open.
    void reportProgressTo(Ui& ui, long long fromBytes = kProgressFrom) { blocks_.reportProgressTo(ui, fromBytes); }
    bool cancelled() const { return blocks_.cancelled(); }

    // The compression of the open file's content, read through its
    // decompressor (see BlockReader): None when the file is plain text.
    Compression compression() const { return blocks_.compression(); }
    // Why reads fail, when the compressed stream could not be decompressed
    // to its end: cut short or damaged, and where. Empty otherwise.
    const std::string& problem() const { return blocks_.problem(); }

    static constexpr int kMaxThreads = BulkOptions::kMaxThreads;

    // How many times a run was handed to the helper threads since the
    // stream was made: each costs a wake-up and a wait.
    long long handovers() const { return bulk_.handovers(); }

private:
    int readDoubleFresh(double& value);
    int readPlainFresh(double& value);
    // The next value of the run at hand, or of a run converted from the
    // block position on (the bulk converter's).
    bool takeConverted(double& value);
    // Takes the plain number at the block position (after white space)
    // when white space ends it inside the block, with value set.
    bool convertInBlock(double& value);

    // Declared first, destroyed last: the helpers stop before the block goes.
    BlockReader blocks_;
    BulkConverter bulk_;
    std::string token_;
};

}  // namespace gridtint
