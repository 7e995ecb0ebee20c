#include "data/block_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cfile.h"

namespace gridtint {

BlockReader::BlockReader(std::size_t blockSize, std::function<void()> beforeRefill)
    : block_(std::clamp<std::size_t>(blockSize, 1, std::size_t(1) << 30)), beforeRefill_(std::move(beforeRefill)) {}

BlockReader::~BlockReader() { close(); }

bool BlockReader::stamp(FileStamp& out) const {
    struct stat st;
    if (!file_ || ::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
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
    std::setvbuf(file_, nullptr, _IONBF, 0);  // we read whole blocks ourselves
    pos_ = end_ = 0;
    heldCr_ = fileDone_ = eof_ = failed_ = cancelled_ = false;
    bytesRead_ = 0;
    return true;
}

void BlockReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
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
    if (!file_ || ::fstat(::fileno(file_), &st) != 0 || st.st_size < fromBytes || st.st_size <= 0) return;
    progressUi_ = &ui;
    progressTotal_ = static_cast<long long>(st.st_size);
}

// Reads the next block, translating CR LF to LF. Called only once every
// buffered character has been taken. Returns false when the file has
// nothing more to give.
bool BlockReader::refill() {
    beforeRefill_();
    if (!file_) return false;
    if (cancelUi_ && cancelUi_->cancelRequested()) {
        // Stopped as a file that cannot be read further: the readers fail
        // where they stand, without taking it for the end of the file.
        cancelled_ = fileDone_ = failed_ = true;
        heldCr_ = false;
        return false;
    }
    pos_ = end_ = 0;
    if (!buf_) {
        // A block, a CR held over from the one before, and room for reading
        // eight bytes at once anywhere in them. Left unfilled: a stream that
        // is only opened costs nothing.
        buf_ = allocateLargeArray<char>(block_ + 1 + 8);
        if (!buf_) {
            fileDone_ = failed_ = true;
            return false;
        }
    }
    while (!fileDone_ || heldCr_) {
        if (heldCr_) {
            buf_[end_++] = '\r';
            heldCr_ = false;
        }
        std::size_t got = 0;
        if (!fileDone_) {
            got = std::fread(buf_.get() + end_, 1, block_, file_);
            if (got < block_) {
                fileDone_ = true;
                failed_ = std::ferror(file_) != 0;
            }
            bytesRead_ += static_cast<long long>(got);
            if (progressUi_) {
                const int percent = static_cast<int>(std::min(bytesRead_, progressTotal_) * 100 / progressTotal_);
                if (percent != lastPercent_) {
                    lastPercent_ = percent;
                    progressUi_->progress(percent);
                }
            }
        }
        std::size_t stop = end_ + got;
        // Drop every CR that a LF follows; a CR ending the block waits for
        // the next one unless the file is done.
        char* base = buf_.get();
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
        end_ = stop;
        std::memset(base + end_, 0, 8);  // what an eight-byte read past the end sees
        if (end_ > 0) return true;
    }
    return false;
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
    return static_cast<unsigned char>(buf_[pos_]);
}

}  // namespace gridtint
