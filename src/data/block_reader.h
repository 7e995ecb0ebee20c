// Reading a data file a large block at a time, with CR LF turned into LF, the
// C library's end-of-file and error indicators, and progress reports. It
// does not convert numbers; DataStream and its helpers walk the block.
//
// Threads: one thread, the reader, calls every member. The block may be
// read by other threads (the bulk converter's helpers) between refills;
// beforeRefill, given at construction, is called before the block is
// overwritten and must return only when no other thread reads it any more.
// While the reader and its helpers work on one block, a thread of the
// BlockReader's own reads the next into a second buffer (the copy out of
// the system's cache and the CR LF pass are then off the reader's path);
// it touches only that buffer and the file, and the reader takes the block
// from it under a lock. What the reader sees is the same as if it read each
// block itself when it came to it: the same blocks, progress reports and
// cancel questions at the same points, and a read error met only where the
// block that met it ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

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

class BlockReader {
public:
    BlockReader(std::size_t blockSize, std::function<void()> beforeRefill);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Opens the file for reading from its start; false when it cannot be
    // opened or is a folder.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Closes the file (reporting the end of progress, when reports were on).
    void close();
    // The stamp of the open file; false when none is open or it is not a
    // regular file.
    bool stamp(FileStamp& out) const;
    // See DataStream::reportProgressTo.
    void reportProgressTo(Ui& ui, long long fromBytes);
    // True once a read was stopped because the Ui asked for it.
    bool cancelled() const { return cancelled_; }

    // The block: data()[pos()..end()) are the characters not yet taken, and
    // 8 zero bytes follow end() so that a number's digits may be read eight
    // at a time.
    const char* data() const { return buf_.get(); }
    std::size_t& pos() { return pos_; }
    std::size_t end() const { return end_; }

    // The next character (0..255) without taking it; -1 at the end of the
    // file (setting the end-of-file indicator) or after a read error. Reads
    // the next block once every character of this one was taken.
    int peek() {
        if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_]);
        return peekNextBlock();
    }
    // Takes the character peek returned.
    void advance() { ++pos_; }
    bool eof() const { return eof_; }

private:
    // What reading one block gave: its length (0: the file had nothing
    // more), whether the file is done after it, whether that is because a
    // read failed, and the bytes taken from the file up to its end.
    struct Filled {
        std::size_t end = 0;
        bool done = false;
        bool failed = false;
        long long bytesRead = 0;
    };
    int peekNextBlock();
    bool refill();
    Filled fill(char* base);
    void readAhead();
    void startAhead();
    Filled waitAhead();
    void stopAhead();

    std::size_t block_;
    std::function<void()> beforeRefill_;
    std::FILE* file_ = nullptr;
    int fd_ = -1;  // file_'s, looked at while a block may be read ahead
    LargeArray<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool noMore_ = false;     // the block at hand is the file's last
    bool eof_ = false;
    bool failed_ = false;     // the file could not be read: no more characters, no end of file
    bool cancelled_ = false;  // failed_ because the Ui asked to stop
    // The reading itself, done by fill: on the reader's thread while no
    // block is read ahead, else on the thread ahead_ alone.
    bool heldCr_ = false;     // a CR held back until the next block shows what follows it
    bool fileDone_ = false;   // no bytes left in the file beyond the ones read
    bool readFailed_ = false;
    long long fileBytes_ = 0;  // bytes taken from the file so far
    // The next block, read ahead into spare_ by ahead_. Guarded by
    // aheadMutex_: aheadWanted_ (a block is asked for), aheadReady_ (it is
    // read, with aheadFilled_), aheadStop_.
    LargeArray<char> spare_;
    bool aheadRefused_ = false;  // no spare buffer or thread could be had
    bool aheadOut_ = false;      // reader's own: a block was asked for and not yet taken
    std::thread ahead_;
    std::mutex aheadMutex_;
    std::condition_variable aheadWake_;
    bool aheadWanted_ = false;
    bool aheadReady_ = false;
    bool aheadStop_ = false;
    Filled aheadFilled_;
    Ui* cancelUi_ = nullptr;  // asked before each block
    // Progress reports: where to, the file's size, and
    // the last percentage told (-1: none yet).
    Ui* progressUi_ = nullptr;
    long long progressTotal_ = 0;
    int lastPercent_ = -1;
};

}  // namespace gridtint
