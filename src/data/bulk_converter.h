// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the plain numbers of a read block ahead of the reads that want
// them: from a position on, the longest run of plain numbers (see
// fast_number.h) up to the last white space within reach is converted at
// once and handed out value by value, with the block position after each.
// Long runs are split at white space over helper threads, and while one
// run is handed out the helpers convert the next.
//
// It does not read the file, scan unusual tokens, or know what the values
// are for; DataStream hands out a value only where the one-at-a-time reading
// would give the same.
//
// Cost: a run goes to the helpers only after the calling thread has
// converted `parallelFrom` bytes of plain numbers alone just before it, and
// a run stopped early by an unusual token stops the parts after it, so a
// file whose unusual tokens come often costs what the one-thread reading
// costs, plus at most one round trip to the helpers a `parallelFrom` bytes.
// A helper the system is slow to run costs little either: the reader takes
// the parts no helper has started when it comes to them (worker_pool.h).
//
// Threads: one thread, the reader, calls every member. The helpers of the
// pool read the block bytes [from, end + 8) of the block given to
// convertAhead, or of the next block (setNextBlock), and write the values
// and ends of their own parts; from the start of a run on the helpers until
// settle() or the next convertAhead returned, the reader must not change
// that block (DataStream settles before it reads the next one, unless the
// run stands in that one), nor the converter's own record of where the
// block is, and reads no values of the parts out. The stop mark is the one thing
// both sides touch meanwhile: an atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "data/fast_number.h"
#include "platform/large_buffer.h"

namespace gridtint {

class WorkerPool;

// How runs of plain numbers are converted: by `threads` threads together
// once a run spans at least `parallelFrom` bytes beyond the calling thread's
// lead, else on the calling thread. A run spans at most `runBytes`, which
// bounds the memory of the converted values. Tests make all three small to
// split tiny files at every place.
struct BulkOptions {
    int threads = 0;  // 0: as many as the process may use (usableCores), at most kMaxThreads
    std::size_t parallelFrom = std::size_t(1) << 16;
    std::size_t runBytes = std::size_t(1) << 21;
    static constexpr int kMaxThreads = 8;
};

class BulkConverter {
public:
    // blockSize bounds the runs as runBytes does.
    BulkConverter(BulkOptions options, std::size_t blockSize);
    ~BulkConverter();
    BulkConverter(const BulkConverter&) = delete;
    BulkConverter& operator=(const BulkConverter&) = delete;

    // The threads it converts with at most, the calling one among them.
    int threads() const { return options_.threads; }

    // The next converted value and the block position after it; false when
    // none is at hand (then call nextPart, then convertAhead).
    bool take(double& value, std::size_t& pos) {
        if (next_ >= count_) return false;
        value = vals_[next_];
        pos = ends_[next_];
        ++next_;
        return true;
    }
    // The values at hand in the current part, in the order take hands them
    // out: their count, and where they stand.
    std::size_t ready(const double*& values) const {
        values = vals_.get() + next_;
        return count_ - next_;
    }
    // Hands out the next n (1..ready()) values at once, as n takes would.
    void skip(std::size_t n, std::size_t& pos) {
        next_ += n;
        pos = ends_[next_ - 1];
    }
    // Moves to the next part of the run that holds values; false when the
    // run is used up.
    bool nextPart();

    // Drops what is left of the run being handed out (a run converted ahead
    // stays out).
    void drop() {
        next_ = count_ = 0;
        parts_ = part_ = 0;
    }

    // Converts the plain numbers of block from pos on, up to its last white
    // space before end, or takes the run converted ahead when only white
    // space lies before it. Returns how many values are ready: none when
    // the token at pos is not plain or the values' memory cannot be had.
    // block must hold 8 readable bytes past end.
    //
    // fields: the block holds separated lines as the file has them (see
    // setFieldDelimiters), each ended by a line feed, the last one at
    // end - 1, and pos stands at a record (the block's start, or the line
    // feed after the last record taken). Then only whole records are
    // converted, up to the first line that is not three plain numbers
    // between single separators; none when that is the one at pos.
    std::size_t convertAhead(const char* block, std::size_t pos, std::size_t end, bool fields = false);

    // The separator and decimal mark of blocks that hold separated lines:
    // x, y and z, the three fields of each line (the record width must
    // be 3). Waits for the helpers first.
    void setFieldDelimiters(char separator, char mark);

    // Stops and waits for the helpers and drops a run converted ahead: the
    // block may change after.
    void settle();

    // Where the block after the one being read stands once it is read in
    // full (8 readable bytes past its end), or nullptr while it is not;
    // asked without waiting. With it, the helpers convert the next block
    // while the reading finishes this one. That block must not change
    // until settle(), or until it has become the block being read and
    // beforeNewBlock was called for the one after it.
    // fields: that block holds separated lines as convertAhead takes them.
    void setNextBlock(std::function<const char*(std::size_t& end, bool& fields)> source) {
        settle();
        nextBlock_ = std::move(source);
    }
    // Before the block being read, at current, is replaced by the next
    // one: settles, unless a run is out in that next block, which then
    // stays out.
    void beforeNewBlock(const char* current);

    // How many numbers a record holds (1..kMaxRecordWidth; 0: not known).
    // A number whose bytes repeat those of the number one record before it
    // (a coordinate that stays the same along a row of a grid) then takes
    // that number's value without being converted again. Waits for the
    // helpers first.
    static constexpr int kMaxRecordWidth = 255;
    void setRecordWidth(int width);

    // How many times a run was handed to the helpers.
    long long handovers() const { return handovers_; }

private:
    // A run goes in a few parts a thread, so that the owner waits at most
    // for a small part when a helper is slow to run.
    static constexpr int kPartsPerThread = 4;
    static constexpr int kMaxParts = kPartsPerThread * BulkOptions::kMaxThreads + 1;
    // One part of a run: block positions from..to, `to` at white space.
    struct Run {
        std::size_t from = 0, to = 0;
        std::size_t first = 0;  // where its values go in vals_ and ends_
        std::size_t n = 0;
        bool whole = false;     // every number of the part was converted
    };

    bool ensureBanks();
    int convertFresh(Run* runs, std::size_t pos);
    int sharedParts() const;
    void convertRun(Run& run, int index);
    template <char Mark>
    void convertFieldRun(Run& run, int index);
    // Where a run or a part may end: white space, or a line feed of
    // separated lines.
    bool endsRun(char c) const { return fields_ ? c == '\n' : isNumberSpace(c); }
    void stopAfter(int index);
    std::size_t runEnd(std::size_t from) const;
    std::size_t planRuns(Run* runs, int parts, std::size_t from, std::size_t to, std::size_t firstWeight,
                         std::size_t otherWeight, std::size_t first) const;
    void startNext(std::size_t from, int bank);
    void startInNextBlock();

    BulkOptions options_;
    std::size_t blockSize_;
    // Set only while no run is out; the helpers read them.
    int recordWidth_ = 0;
    char separator_ = 0;  // 0: no separated blocks
    char mark_ = '.';
    // The block being converted; the helpers read it.
    const char* block_ = nullptr;
    std::size_t end_ = 0;
    bool fields_ = false;  // it holds separated lines
    // Converted values and the block position after each, in two banks:
    // the run being handed out and the next one, which the helpers convert
    // meanwhile.
    LargeArray<double> vals_;
    LargeArray<std::uint32_t> ends_;
    std::size_t bankSize_ = 0;
    bool banksRefused_ = false;  // the memory for them could not be had
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    // The values of the run being handed out stand in parts, in reading
    // order.
    std::size_t partFirst_[kMaxParts] = {};
    std::size_t partCount_[kMaxParts] = {};
    int parts_ = 0;
    int part_ = 0;
    std::unique_ptr<WorkerPool> pool_;  // started at the first long run
    // The run the helpers convert ahead (nextParts_ 0: none).
    Run nextRuns_[kMaxParts];
    int nextParts_ = 0;
    int nextBank_ = 0;
    std::function<void(int)> nextJob_;
    // The next block, and whether a run in it is to be started (in bank
    // wantedBank_) when it is read: the run being handed out reaches the
    // end of this block's runs.
    std::function<const char*(std::size_t&, bool&)> nextBlock_;
    bool nextBlockWanted_ = false;
    int wantedBank_ = 0;
    // Parts with a greater index stop: an earlier part stopped early, or the
    // run is not wanted any more.
    std::atomic<int> stopAfter_{kMaxParts};
    long long handovers_ = 0;
};

}  // namespace gridtint
