// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a data file a large block at a time, with CR LF turned into LF, the
// C library's end-of-file and error indicators, and progress reports. It
// does not convert numbers; DataStream and its helpers walk the block.
//
// Threads: one thread, the reader, calls every member. The block may be
// read by other threads (the bulk converter's helpers) between refills;
// beforeRefill, given at construction, is called before the block is
// overwritten and must return only when no other thread reads it any more.
// While the reader and its helpers work on one block, a thread of the
// BlockReader's own reads the next ones into buffers of their own (the copy
// out of the system's cache and the CR LF pass are then off the reader's
// path); it touches only those buffers and the file, and the reader takes
// each block from it under a lock. What the reader sees is the same as if it read each
// block itself when it came to it: the same blocks, progress reports and
// cancel questions at the same points, and a read error met only where the
// block that met it ends.
//
// A compressed file (told by its first bytes, see compression.h) is read
// through its decompressor on that same thread, so that the decompression
// of the next blocks overlaps the reading of this one; the blocks are then
// those of the text, and progress counts the compressed bytes taken. A
// stream that cannot be decompressed to its end is a read error where its
// text stops, and problem() says why.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "data/byte_digest.h"
#include "data/compression.h"
#include "data/field_splitter.h"
#include "data/worker_pool.h"

#include "platform/large_buffer.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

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

// The stamp of the open file fd; false when it cannot be had or the file is
// not a regular one.
bool stampOfOpenFile(int fd, FileStamp& out);

// The UTF-8 byte-order mark, which a text may start with and which is no
// character of it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class BlockReader {
public:
    BlockReader(std::size_t blockSize, std::function<void()> beforeRefill);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Opens the file for reading from its start; false when it cannot be
    // opened or is a folder.
    bool open(const std::string& path);
    // Opens text[0..n) that the caller read from a data file (at an offset
    // it chose) in place of a file: it is read as a file of those bytes
    // would be, without compression, progress or reading ahead. atFileStart:
    // the text is the file's start, where a byte-order mark is dropped. The
    // bytes must stay as they are until the next open or close.
    void openText(const char* text, std::size_t n, bool atFileStart);
    bool isOpen() const { return file_ != nullptr || text_ != nullptr; }
    // Closes the file (reporting the end of progress, when reports were on).
    void close();
    // The stamp of the open file; false when none is open or it is not a
    // regular file.
    bool stamp(FileStamp& out) const;
    // What the file read last (up to its close) gave: the bytes taken from
    // its start, read ahead or not, and their digest as they stood in the
    // file (before CR LF became LF). Unknown for a compressed file, a read
    // that failed, and before the first close.
    const FileRead& lastRead() const { return lastRead_; }
    // Reads the open file's lines through a FieldSplitter of this layout:
    // the blocks then hold what it makes of them. Call after open, before
    // the first character is read.
    void splitFields(const FieldLayout& layout);
    // The splitter's problem with the first line that cannot be a record;
    // empty without one.
    std::string splitProblem() const;
    // Whether the block at hand holds separated lines as the file has them,
    // whole lines of plain bytes that the bulk converter reads in place
    // (see BulkConverter::convertAhead); only when the layout allows it
    // (FieldSplitter::readsLinesInPlace). Otherwise a block holds what the
    // splitter made of the lines.
    bool holdsFields() const { return fields_; }
    // Whether any block of the file may.
    bool mayHoldFields() const { return splitter_ && splitter_->readsLinesInPlace(); }
    // Turns what is left of such a block from pos() on (pos() at a record)
    // into what the splitter makes of it, for the lines the converter
    // does not read in place: the block is then of the other kind. When a
    // line there cannot be a record, nothing after it is read.
    void splitRest();
    // See DataStream::reportProgressTo.
    void reportProgressTo(Ui& ui, long long fromBytes);
    // True once a read was stopped because the Ui asked for it.
    bool cancelled() const { return cancelled_; }
    // The compression of the open file's content (None when plain).
    Compression compression() const { return compression_; }
    // Why the reading failed, once it did because the compressed stream
    // could not be decompressed further (see Decompressor::problem); empty
    // otherwise.
    const std::string& problem() const { return problem_; }

    // The block: data()[pos()..end()) are the characters not yet taken, and
    // 8 zero bytes follow end() so that a number's digits may be read eight
    // at a time.
    const char* data() const { return at_; }
    std::size_t& pos() { return pos_; }
    std::size_t end() const { return end_; }
    // How many characters of the text (CR LF read as LF, a byte-order mark
    // dropped) come before pos(): in a reading without a FieldSplitter,
    // whose blocks are the text itself.
    long long textOffset() const { return textBefore_ + static_cast<long long>(pos_); }

    // The next character (0..255) without taking it; -1 at the end of the
    // file (setting the end-of-file indicator) or after a read error. Reads
    // the next block once every character of this one was taken.
    int peek() {
        if (pos_ < end_) return static_cast<unsigned char>(at_[pos_]);
        return peekNextBlock();
    }
    // Takes the character peek returned.
    void advance() { ++pos_; }
    bool eof() const { return eof_; }

    // The block after this one, with its length, once it is read ahead in
    // full (followed by 8 zero bytes like this one); nullptr while it is
    // still being read or when none is. It stays where it is when it
    // becomes the block at hand, and is not changed until the refill after
    // that.
    // fields: it holds separated lines as the file has them.
    const char* nextBlock(std::size_t& end, bool& fields);

private:
    // What reading one block gave: its length (0: the file had nothing
    // more), whether the file is done after it, whether that is because a
    // read failed, and the bytes taken from the file up to its end.
    struct Filled {
        std::size_t end = 0;
        bool done = false;
        bool failed = false;
        long long bytesRead = 0;
        std::size_t start = 0;    // where in its slot the block starts
        bool fields = false;      // separated lines as the file has them
        long long lineBefore = 0;  // of those: the file's lines above the block
    };
    // The blocks read ahead: up to this many beyond the one at hand. Two
    // let the helpers find the next block whole a little more often (the
    // renderer was up to a fifth faster at 36M points), but in a long-lived
    // window the map and image that follow a survey then stalled on fresh
    // large pages in one run of three, for 8 to 15 ms.
    static constexpr int kAhead = 1;
    // A compressed file's blocks come from its decompressor, which takes
    // about as long as the parse of them, and both unevenly: one block
    // ahead, each waited for the other (the reader a second, the
    // decompressor half a second in a survey of 36M points from zstd).
    // Several keep the decompressor going through the parse's slow blocks.
    static constexpr int kAheadCompressed = 6;
    // Separated lines read in place (see fillFields): two ahead halved the
    // reader's waits for the next block of the 4M-point comma file.
    static constexpr int kAheadFields = 2;
    // Below this a block is read on the reader's own thread: handing a few
    // bytes across threads costs far more than reading them, and blocks
    // this small are only ever asked for to split a file at odd places.
    static constexpr std::size_t kAheadMinBlock = 64;
    static constexpr int kSlots = kAheadCompressed + 1;
    int aheadDepth_ = kAhead;  // kAhead, or kAheadCompressed for a compressed file
    int slotCount() const { return aheadDepth_ + 1; }
    int peekNextBlock();
    bool refill();
    Filled fill(char* base);
    Filled fillPlain(char* base) { return fillPlain(base, block_); }
    Filled fillPlain(char* base, std::size_t want);
    Filled fillSplit(char* base);
    bool fillFields(char* slot, Filled& filled);
    std::size_t splitPlainRun(const char* from, std::size_t n, char* out);
    std::size_t slotBytes() const;
    void readAhead();
    void startAhead();
    void stopAhead();
    // The state of a reading from the start, for both kinds of open.
    void resetReading();

    std::size_t block_;
    std::function<void()> beforeRefill_;
    std::FILE* file_ = nullptr;
    int fd_ = -1;  // file_'s, looked at while blocks may be read ahead
    // The text that openText gave, in place of file_: what is left of it.
    const char* text_ = nullptr;
    std::size_t textLeft_ = 0;
    Compression compression_ = Compression::None;
    // Reads file_ in place of fread when it is compressed; used by fill alone.
    std::unique_ptr<Decompressor> decompressor_;
    std::string problem_;  // the decompressor's, taken over with the block that failed
    // Block number n stands in slots_[n % slotCount()]; the reading is at block
    // current_, at at_.
    LargeArray<char> slots_[kSlots];
    long long current_ = 0;
    char* at_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    long long textBefore_ = 0;  // the text in the blocks before the one at hand
    bool noMore_ = false;     // the block at hand is the file's last
    bool eof_ = false;
    bool failed_ = false;     // the file could not be read: no more characters, no end of file
    bool cancelled_ = false;  // failed_ because the Ui asked to stop
    // The reading itself, done by fill: on the reader's thread while no
    // thread reads ahead, else on the thread ahead_ alone.
    bool heldCr_ = false;     // a CR held back until the next block shows what follows it
    bool fileDone_ = false;   // no bytes left in the file beyond the ones read
    bool readFailed_ = false;
    long long fileBytes_ = 0;  // bytes taken from the file so far
    std::size_t markLeft_ = 0;  // bytes of a byte-order mark still to drop
    ByteDigest digest_;        // of the bytes taken from the file, as read
    FileRead lastRead_;        // what the last file closed gave
    // A separated file: its lines as read (rawPos_..rawEnd_ not yet split),
    // and what the file gave with the last of them.
    std::unique_ptr<FieldSplitter> splitter_;
    LargeArray<char> raw_;
    std::size_t rawPos_ = 0, rawEnd_ = 0;
    Filled rawFilled_;
    // The threads that split plain lines, made by the first fill that
    // needs them (fills never run on two threads at once), and the least
    // run worth their wake-up.
    static constexpr int kSplitHelpers = 3;
    static constexpr std::size_t kPlainRunMin = std::size_t(1) << 16;
    std::unique_ptr<WorkerPool> splitPool_;
    // The block at hand as fill left it: whether it holds separated lines
    // as the file has them, and the file's lines above it. A part of such
    // a block that splitRest split stands in rest_ (restBytes_ long), its
    // lines counted by restSplitter_.
    bool fields_ = false;
    long long lineBefore_ = 0;
    LargeArray<char> rest_;
    std::size_t restBytes_ = 0;
    std::unique_ptr<FieldSplitter> restSplitter_;
    FieldLayout layout_;
    // Set by splitRest, read by fill: blocks are checked byte by byte
    // before they go to the converter as they are.
    std::atomic<bool> checkBytes_{false};
    // The thread that reads ahead, and what it shares with the reader,
    // guarded by aheadMutex_: how many blocks are read (numbers below
    // aheadFilled_, each with its Filled in filled_ at its slot), the
    // block being read (current_, which only the reader writes), and the
    // call to stop.
    bool aheadRefused_ = false;  // no spare slots or thread could be had
    std::thread ahead_;
    std::mutex aheadMutex_;
    std::condition_variable aheadWake_;
    long long aheadFilled_ = 0;
    Filled filled_[kSlots];
    bool aheadStop_ = false;
    Ui* cancelUi_ = nullptr;  // asked before each block
    // Progress reports: where to, the file's size, and
    // the last percentage told (-1: none yet).
    Ui* progressUi_ = nullptr;
    long long progressTotal_ = 0;
    int lastPercent_ = -1;
};

}  // namespace gridtint
