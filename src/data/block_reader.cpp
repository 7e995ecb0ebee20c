// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/block_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/cfile.h"

namespace gridtint {

BlockReader::BlockReader(std::size_t blockSize, std::function<void()> beforeRefill)
    : block_(std::clamp<std::size_t>(blockSize, 1, std::size_t(1) << 30)), beforeRefill_(std::move(beforeRefill)) {}

BlockReader::~BlockReader() { close(); }

bool BlockReader::stamp(FileStamp& out) const { return file_ && stampOfOpenFile(fd_, out); }

bool stampOfOpenFile(int fd, FileStamp& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = static_cast<unsigned long long>(st.st_dev);
    out.inode = static_cast<unsigned long long>(st.st_ino);
    out.size = static_cast<long long>(st.st_size);
    out.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    out.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return true;
}

bool BlockReader::open(const std::string& path) {
    close();
    file_ = openFileToRead(path, "rb");
    if (!file_) return false;
    // A character device (/dev/zero, a terminal) may never end: a survey of
    // it would read for ever, so it is refused as a pipe is.
    struct stat st;
    if (::fstat(::fileno(file_), &st) != 0 || S_ISCHR(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // we read whole blocks ourselves
    fd_ = ::fileno(file_);
    compression_ = compressionOfOpenFile(fd_);
    aheadDepth_ = compression_ == Compression::None ? kAhead : kAheadCompressed;
    problem_.clear();
    if (compression_ != Compression::None) {
        decompressor_ = Decompressor::make(compression_, file_);
        if (!decompressor_) {
            close();
            return false;
        }
    }
    // A byte-order mark before the text (spreadsheets write one) is no
    // part of it.
    std::string start(3, '\0');
    if (compression_ == Compression::None)
        start.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(fd_, start.data(), 3, 0))));
    else
        start = readFileHead(path, 3).bytes;
    markLeft_ = start == kByteOrderMark ? start.size() : 0;
    resetReading();
    return true;
}

void BlockReader::openText(const char* text, std::size_t n, bool atFileStart) {
    close();
    // Never null while open, even for an empty text.
    static const char kNone = 0;
    text_ = n ? text : &kNone;
    textLeft_ = n;
    aheadDepth_ = kAhead;
    problem_.clear();
    markLeft_ = atFileStart && std::string_view(text_, textLeft_).substr(0, kByteOrderMark.size()) == kByteOrderMark
                    ? kByteOrderMark.size()
                    : 0;
    resetReading();
}

void BlockReader::resetReading() {
    at_ = nullptr;
    current_ = 0;
    pos_ = end_ = 0;
    textBefore_ = 0;
    noMore_ = eof_ = failed_ = cancelled_ = false;
    heldCr_ = fileDone_ = readFailed_ = false;
    fileBytes_ = 0;
    fields_ = false;
    checkBytes_.store(false, std::memory_order_relaxed);
    restSplitter_.reset();
    digest_ = ByteDigest{};
    if (splitter_) {
        // Blocks of a plain reading are smaller.
        splitter_.reset();
        for (LargeArray<char>& slot : slots_) slot = {};
    }
}

std::size_t BlockReader::slotBytes() const {
    // A block, a CR held over from the one before, and room for reading
    // eight bytes at once anywhere in them; a split block may run past the
    // block by a line.
    const std::size_t lines = splitter_ ? FieldSplitter::kMaxLine + FieldSplitter::kLineSlack + kPlainRunMin : 0;
    return block_ + lines + 1 + 8;
}

void BlockReader::splitFields(const FieldLayout& layout) {
    splitter_ = std::make_unique<FieldSplitter>(layout);
    layout_ = layout;
    // Lines read in place are converted faster than the file's blocks
    // come; a second block ahead keeps the converter from waiting for one.
    if (compression_ == Compression::None && splitter_->readsLinesInPlace()) aheadDepth_ = kAheadFields;
    fields_ = false;
    checkBytes_.store(false, std::memory_order_relaxed);
    restSplitter_.reset();
    for (LargeArray<char>& slot : slots_) slot = {};
    rawPos_ = rawEnd_ = 0;
    rawFilled_ = Filled{};
}

void BlockReader::close() {
    stopAhead();
    // The thread ahead has stopped: what it read is the reader's to see.
    if (isOpen()) lastRead_ = decompressor_ || readFailed_ ? FileRead{} : FileRead{digest_.size(), digest_.value()};
    decompressor_.reset();
    compression_ = Compression::None;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    text_ = nullptr;
    textLeft_ = 0;
    fd_ = -1;
    at_ = nullptr;
    pos_ = end_ = 0;
    if (progressUi_ && lastPercent_ >= 0) progressUi_->progress(-1);
    progressUi_ = nullptr;
    cancelUi_ = nullptr;
    lastPercent_ = -1;
}

void BlockReader::reportProgressTo(Ui& ui, long long fromBytes) {
    // Any read may be stopped; only a long one shows how far it has come.
    if (file_) cancelUi_ = &ui;
    struct stat st;
    if (!file_ || ::fstat(fd_, &st) != 0 || st.st_size < fromBytes || st.st_size <= 0) return;
    progressUi_ = &ui;
    progressTotal_ = static_cast<long long>(st.st_size);
}

BlockReader::Filled BlockReader::fill(char* base) { return splitter_ ? fillSplit(base) : fillPlain(base); }

// Converts the plain lines at from[0..n) (n ends after a line feed) into
// out over the pool's threads; returns n and takes them from raw_ when all
// were plain, else 0 with nothing taken (convert then goes line by line).
std::size_t BlockReader::splitPlainRun(const char* from, std::size_t n, char* out) {
    if (!splitPool_) splitPool_ = std::make_unique<WorkerPool>(kSplitHelpers);
    const int parts = splitPool_->size();
    std::size_t bounds[kSplitHelpers + 2];
    bounds[0] = 0;
    for (int k = 1; k < parts; ++k) {
        std::size_t at = std::max(bounds[k - 1], n * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts));
        const char* nl = at < n ? static_cast<const char*>(std::memchr(from + at, '\n', n - at)) : nullptr;
        bounds[k] = nl ? static_cast<std::size_t>(nl - from) + 1 : n;
    }
    bounds[parts] = n;
    bool plain[kSplitHelpers + 1];
    long long lines[kSplitHelpers + 1];
    splitPool_->run(
        [&](int k) {
            plain[k] = splitter_->plainRun(from + bounds[k], bounds[k + 1] - bounds[k], out + bounds[k], lines[k]);
        },
        parts);
    long long taken = 0;
    for (int k = 0; k < parts; ++k) {
        if (!plain[k]) return 0;
        taken += lines[k];
    }
    splitter_->tookPlainRun(taken);
    rawPos_ += n;
    return n;
}

std::string BlockReader::splitProblem() const {
    // A line that splitRest found no record in comes before any that the
    // reading ahead found.
    if (restSplitter_ && restSplitter_->stopped()) return restSplitter_->problem();
    return splitter_ ? splitter_->problem() : std::string();
}

// The whole lines read, in base as they are, when the layout lets the
// converter read them so and every byte is one a plain line has: none of
// the splitter's steps then. The file is read straight into base after
// the line cut by the last read, and the line cut by this one waits in
// raw_. False when the lines are for the splitter (then in raw_).
bool BlockReader::fillFields(char* slot, Filled& filled) {
    if (!splitter_->readsLinesInPlace() || !splitter_->takesPlainRuns()) return false;
    std::size_t n = rawEnd_ - rawPos_;
    char* base = slot;
    if (n < kPlainRunMin && !rawFilled_.done) {
        // The cut line goes before the slot's aligned start, the file's
        // bytes after it: the system copies to an aligned place at twice
        // the speed.
        filled.start = kPlainRunMin - n;
        base = slot + filled.start;
        std::memcpy(base, raw_.get() + rawPos_, n);
        // With the cut line the block is no longer than a plain one, which
        // the converter takes in one run.
        const Filled more = fillPlain(base + n, n < block_ ? block_ - n : block_);
        n += more.end;
        rawFilled_ = more;
    } else {
        std::memcpy(base, raw_.get() + rawPos_, n);
    }
    rawPos_ = rawEnd_ = 0;
    const char* last = n ? static_cast<const char*>(memrchr(base, '\n', n)) : nullptr;
    const std::size_t whole = last ? static_cast<std::size_t>(last - base) + 1 : 0;
    long long lines = 0;
    // Until the converter first met a line it leaves to the splitter, the
    // file is taken to be of such lines and only counted; after that a
    // block of any other byte goes to the splitter here, on this thread.
    const bool plain = whole != 0 && (checkBytes_.load(std::memory_order_relaxed)
                                          ? splitter_->plainBytes(base, whole, lines)
                                          : (lines = FieldSplitter::lineFeeds(base, whole), true));
    if (!plain) {
        std::memcpy(raw_.get(), base, n);
        rawEnd_ = n;
        return false;
    }
    std::memcpy(raw_.get(), base + whole, n - whole);
    rawEnd_ = n - whole;
    std::memset(base + whole, 0, 8);
    filled.lineBefore = splitter_->linesTaken();
    splitter_->tookPlainRun(lines);
    const bool done = rawFilled_.done && rawPos_ == rawEnd_;
    filled.end = whole;
    filled.done = done;
    filled.failed = done && rawFilled_.failed;
    filled.bytesRead = rawFilled_.bytesRead;
    filled.fields = true;
    return true;
}

void BlockReader::splitRest() {
    if (!fields_) return;
    fields_ = false;
    checkBytes_.store(true, std::memory_order_relaxed);
    std::size_t from = pos_;
    if (from < end_ && at_[from] == '\n') ++from;
    const long long before = lineBefore_ + static_cast<long long>(std::count(at_, at_ + from, '\n'));
    const std::size_t n = end_ - from;
    const std::size_t lines = static_cast<std::size_t>(std::count(at_ + from, at_ + end_, '\n'));
    // Every line's text grows by kLineSlack at most.
    const std::size_t room = n + FieldSplitter::kLineSlack * (lines + 1);
    if (restBytes_ < room + 8) {
        rest_ = allocateLargeArray<char>(room + 8);
        restBytes_ = rest_ ? room + 8 : 0;
    }
    std::size_t written = 0;
    if (rest_) {
        FieldLayout layout = layout_;
        layout.headerLines = 0;
        restSplitter_ = std::make_unique<FieldSplitter>(layout);
        restSplitter_->startAtLine(before);
        restSplitter_->convert(at_ + from, n, true, rest_.get(), room, written);
    }
    if (!rest_ || restSplitter_->stopped()) {
        // Nothing after it is read (nor anything at all without the room):
        // the reading stops at the line, as at one the reading ahead found.
        noMore_ = true;
        stopAhead();
        failed_ = !rest_;
        if (rest_) problem_.clear();
    }
    if (rest_) {
        std::memset(rest_.get() + written, 0, 8);
        at_ = rest_.get();
    }
    pos_ = 0;
    end_ = written;
}

// Reads the file's lines into raw_ and what the splitter makes of them into
// base, until that holds a block's worth or the file is done. A line cut by
// the end of what was read waits at the start of raw_ for the rest.
BlockReader::Filled BlockReader::fillSplit(char* base) {
    if (!raw_) {
        raw_ = allocateLargeArray<char>(FieldSplitter::kMaxLine + block_ + 1 + 8);
        if (!raw_) return Filled{0, true, true, fileBytes_};
    }
    Filled fields;
    if (fillFields(base, fields)) return fields;
    const std::size_t room = block_ + FieldSplitter::kMaxLine + FieldSplitter::kLineSlack;
    std::size_t out = 0;
    for (;;) {
        // Plain lines keep their length: parts of them go to several
        // threads at once, each writing where its part stands.
        if (splitter_->takesPlainRuns() && rawEnd_ - rawPos_ >= kPlainRunMin && out < block_) {
            const char* from = raw_.get() + rawPos_;
            const std::size_t n = std::min(rawEnd_ - rawPos_, block_ - out);
            const char* last = static_cast<const char*>(memrchr(from, '\n', n));
            if (last) out += splitPlainRun(from, static_cast<std::size_t>(last - from) + 1, base + out);
        }
        std::size_t written = 0;
        rawPos_ += splitter_->convert(raw_.get() + rawPos_, rawEnd_ - rawPos_, rawFilled_.done, base + out,
                                      room - out, written);
        out += written;
        // Past the header, lines that may be read in place are, from the
        // next block on.
        if (out > 0 && splitter_->readsLinesInPlace() && splitter_->takesPlainRuns()) break;
        if (splitter_->stopped()) {
            // Nothing after the first line that is no record is read.
            rawPos_ = rawEnd_;
            rawFilled_.done = true;
            rawFilled_.failed = false;
            break;
        }
        if ((rawFilled_.done && rawPos_ == rawEnd_) || out >= block_) break;
        const std::size_t carry = rawEnd_ - rawPos_;
        std::memmove(raw_.get(), raw_.get() + rawPos_, carry);
        rawPos_ = 0;
        const Filled more = fillPlain(raw_.get() + carry);
        rawEnd_ = carry + more.end;
        rawFilled_ = more;
    }
    std::memset(base + out, 0, 8);
    const bool done = rawFilled_.done && rawPos_ == rawEnd_;
    return Filled{out, done, done && rawFilled_.failed, rawFilled_.bytesRead};
}

// Reads the next block into base, translating CR LF to LF, until it holds
// a character or the file has nothing more to give. want (1..block_): how
// many bytes of the file a read takes.
BlockReader::Filled BlockReader::fillPlain(char* base, std::size_t want) {
    std::size_t end = 0;
    while (!fileDone_ || heldCr_) {
        if (heldCr_) {
            base[end++] = '\r';
            heldCr_ = false;
        }
        std::size_t got = 0;
        if (!fileDone_ && decompressor_) {
            got = decompressor_->read(base + end, want);
            if (got < want) {
                fileDone_ = true;
                readFailed_ = decompressor_->failed();
            }
            fileBytes_ = decompressor_->compressedBytes();
        } else if (!fileDone_ && text_) {
            got = std::min(want, textLeft_);
            std::memcpy(base + end, text_, got);
            text_ += got;
            textLeft_ -= got;
            fileDone_ = textLeft_ == 0;
            fileBytes_ += static_cast<long long>(got);
            digest_.add(base + end, got);
        } else if (!fileDone_) {
            got = std::fread(base + end, 1, want, file_);
            if (got < want) {
                fileDone_ = true;
                readFailed_ = std::ferror(file_) != 0;
            }
            fileBytes_ += static_cast<long long>(got);
            digest_.add(base + end, got);
        }
        if (markLeft_ > 0 && got > 0) {
            const std::size_t k = std::min(markLeft_, got);
            std::memmove(base + end, base + end + k, got - k);
            got -= k;
            markLeft_ -= k;
        }
        std::size_t stop = end + got;
        // Drop every CR that a LF follows; a CR ending the block waits for
        // the next one unless the file is done.
        if (char* cr = static_cast<char*>(std::memchr(base, '\r', stop))) {
            std::size_t w = static_cast<std::size_t>(cr - base);
            for (std::size_t r = w; r < stop; ++r) {
                char c = base[r];
                if (c == '\r') {
                    if (r + 1 < stop) {
                        if (base[r + 1] == '\n') continue;
                    } else if (!fileDone_) {
                        heldCr_ = true;
                        continue;
                    }
                }
                base[w++] = c;
            }
            stop = w;
        }
        end = stop;
        if (end > 0) break;
    }
    std::memset(base + end, 0, 8);  // what an eight-byte read past the end sees
    return Filled{end, fileDone_ && !heldCr_, readFailed_, fileBytes_};
}

// The thread ahead: reads block after block into the slots the reading has
// left, until the file is done or it is told to stop.
void BlockReader::readAhead() {
    std::unique_lock<std::mutex> lock(aheadMutex_);
    for (;;) {
        aheadWake_.wait(lock, [&] { return aheadStop_ || aheadFilled_ <= current_ + aheadDepth_; });
        if (aheadStop_) return;
        const long long number = aheadFilled_;
        const int slot = static_cast<int>(number % slotCount());
        lock.unlock();
        const Filled filled = fill(slots_[slot].get());
        lock.lock();
        filled_[slot] = filled;
        aheadFilled_ = number + 1;
        aheadWake_.notify_all();
        if (filled.done) return;
    }
}

// Has the blocks after the one at hand read ahead, when the slots and a
// thread can be had; without them every refill reads its block itself.
void BlockReader::startAhead() {
    // A text in memory is copied faster than a thread is woken for it.
    if (aheadRefused_ || ahead_.joinable() || !file_) return;
    if (block_ < kAheadMinBlock) {
        aheadRefused_ = true;
        return;
    }
    for (int i = 0; i < slotCount(); ++i) {
        LargeArray<char>& slot = slots_[i];
        if (!slot) slot = allocateLargeArray<char>(slotBytes());
        if (!slot) {
            aheadRefused_ = true;
            return;
        }
    }
    aheadStop_ = false;
    aheadFilled_ = current_ + 1;
    try {
        ahead_ = std::thread([this] { readAhead(); });
    } catch (const std::system_error&) {
        aheadRefused_ = true;
    }
}

const char* BlockReader::nextBlock(std::size_t& end, bool& fields) {
    if (!ahead_.joinable()) return nullptr;
    std::lock_guard<std::mutex> lock(aheadMutex_);
    if (aheadFilled_ <= current_ + 1) return nullptr;
    const int slot = static_cast<int>((current_ + 1) % slotCount());
    end = filled_[slot].end;
    fields = filled_[slot].fields;
    return slots_[slot].get() + filled_[slot].start;
}

// Ends the thread ahead (a read under way cannot be interrupted) and drops
// what it read: the file is then the reader's alone again.
void BlockReader::stopAhead() {
    if (ahead_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(aheadMutex_);
            aheadStop_ = true;
        }
        aheadWake_.notify_all();
        ahead_.join();
    }
    aheadRefused_ = false;
}

// Makes the next block the one at hand. Called only once every buffered
// character has been taken. Returns false when the file has nothing more
// to give.
bool BlockReader::refill() {
    beforeRefill_();
    if (!isOpen()) return false;
    if (cancelUi_ && cancelUi_->cancelRequested()) {
        // Stopped as a file that cannot be read further: the readers fail
        // where they stand, without taking it for the end of the file.
        stopAhead();
        cancelled_ = noMore_ = failed_ = true;
        return false;
    }
    if (noMore_) return false;
    textBefore_ += static_cast<long long>(end_);
    pos_ = end_ = 0;
    Filled filled;
    if (ahead_.joinable()) {
        std::unique_lock<std::mutex> lock(aheadMutex_);
        aheadWake_.wait(lock, [&] { return aheadFilled_ > current_ + 1; });
        ++current_;
        const int slot = static_cast<int>(current_ % slotCount());
        filled = filled_[slot];
        at_ = slots_[slot].get() + filled.start;
        lock.unlock();
        aheadWake_.notify_all();  // the slot of the block before is free
    } else {
        if (at_) ++current_;
        LargeArray<char>& slot = slots_[0];
        if (!slot) {
            // Left unfilled: a stream that is only opened costs nothing.
            slot = allocateLargeArray<char>(slotBytes());
            if (!slot) {
                noMore_ = failed_ = true;
                return false;
            }
        }
        filled = fill(slot.get());
        at_ = slot.get() + filled.start;
    }
    end_ = filled.end;
    fields_ = filled.fields;
    lineBefore_ = filled.lineBefore;
    noMore_ = filled.done;
    failed_ = filled.failed && noMore_;
    // The decompressor is done once it failed: its words can be read here.
    if (failed_ && decompressor_) problem_ = decompressor_->problem();
    if (progressUi_) {
        const int percent = static_cast<int>(std::min(filled.bytesRead, progressTotal_) * 100 / progressTotal_);
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            progressUi_->progress(percent);
        }
    }
    if (!noMore_) startAhead();
    return end_ > 0;
}

int BlockReader::peekNextBlock() {
    if (eof_ || failed_) return -1;
    if (!refill()) {
        // A read error is not the end of the file: as on a failing C
        // stream, reads fail from here on and the indicator stays clear, so
        // the readers report an error instead of a file cut short.
        if (!failed_) eof_ = true;
        return -1;
    }
    return static_cast<unsigned char>(at_[pos_]);
}

}  // namespace gridtint
