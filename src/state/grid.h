// SPDX-License-Identifier: GPL-3.0-or-later
// A rows x columns array addressed [row][column], held as one block.
//
// It does not decide when to grow or shrink; ensureDataGrid and friends do.
// Allocation never throws: a failed or oversized request leaves no grid.
//
// It keeps what it learnt about its own cells (whether all are finite), so
// that a map built again and again over one grid does not scan every cell
// each time, and names its cells' contents by a version number, so that
// what others derive from them can be kept as long as they stay the same.
// Every way of writing the cells drops that knowledge: the
// non-const row and data accessors, allocate, adoptAs, release and being
// assigned to. Readers should therefore read through a const grid, or
// every read forgets. A pointer taken from a non-const accessor must not be
// written through after the grid was asked again.
//
// Threads: the const accessors and allFinite may be called on several
// threads at once; the knowledge is kept in an atomic so that a non-const
// accessor on one thread and a reader on another do not race on it (the
// cells themselves are the caller's to keep apart).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/large_buffer.h"

namespace gridtint {

namespace detail {
// The last version number handed out, to any grid of any type.
inline std::atomic<std::uint64_t> lastGridVersion{0};
}  // namespace detail

// Whether a block of bytes could be held in the machine's memory at all. A
// request beyond it would only fail late or push the machine into swapping
// for minutes, so it is refused at once, as an allocation failure.
bool fitsInMemory(std::uint64_t bytes);

// The cells of every grid: bytes of uninitialised memory as allocateLarge
// gives them, nullptr when memory runs out. Defined in a unit of its own,
// so that a test can link its own in place of it.
void* allocateGridCells(std::size_t bytes) noexcept;

template <class T>
class Grid {
public:
    // True while a grid is held (also one with zero columns or rows).
    bool present() const { return present_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    Grid() = default;
    Grid(Grid&& other) noexcept
        : cells_(std::move(other.cells_)), rows_(other.rows_), cols_(other.cols_), present_(other.present_) {
        // What is known of the cells goes with them.
        finite_.store(other.finite_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        version_.store(other.version_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.release();
    }
    Grid& operator=(Grid&& other) noexcept {
        if (this == &other) return *this;
        cells_ = std::move(other.cells_);
        rows_ = other.rows_;
        cols_ = other.cols_;
        present_ = other.present_;
        finite_.store(other.finite_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        version_.store(other.version_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.release();
        return *this;
    }

    T* operator[](int r) {
        forget();
        return cells_.get() + static_cast<std::size_t>(r) * cols_;
    }
    const T* operator[](int r) const { return cells_.get() + static_cast<std::size_t>(r) * cols_; }
    T* data() {
        forget();
        return cells_.get();
    }
    const T* data() const { return cells_.get(); }

    // Whether every cell is finite (true for a grid of no cells). Scans the
    // cells the first time after they may have changed, then answers from
    // what it learnt.
    bool allFinite() const
        requires std::is_floating_point_v<T>
    {
        signed char known = finite_.load(std::memory_order_relaxed);
        if (known == kUnknown) {
            const std::size_t n = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
            const T* cell = cells_.get();
            bool finite = true;
            for (std::size_t k = 0; k < n; ++k) finite &= std::isfinite(cell[k]);
            known = finite ? kFinite : kNotFinite;
            finite_.store(known, std::memory_order_relaxed);
        }
        return known == kFinite;
    }

    // A number for the cells as they are now (and the grid's size): the
    // same while they stay so, and never the same for other contents, of
    // this grid or any other, so that something derived from a grid can be
    // kept under it. Never 0.
    std::uint64_t version() const {
        std::uint64_t v = version_.load(std::memory_order_acquire);
        if (v != 0) return v;
        const std::uint64_t fresh = detail::lastGridVersion.fetch_add(1, std::memory_order_relaxed) + 1;
        // Two readers asking at once agree on the first number stored.
        return version_.compare_exchange_strong(v, fresh, std::memory_order_acq_rel) ? fresh : v;
    }

    // Whether allFinite would answer without a scan: for tests of the
    // writers, which must make it forget.
    bool knowsWhetherFinite() const { return finite_.load(std::memory_order_relaxed) != kUnknown; }

    // Replaces the grid by a fresh one of the given size. Fails (returns
    // false, holds nothing, records 0 x 0) for negative counts, when the
    // byte count would not fit in 32 bits or in the machine's memory, or
    // when memory runs out.
    bool allocate(int rows, int cols) {
        release();
        std::uint64_t bytes = 0;
        if (!byteCount(rows, cols, bytes) || !fitsInMemory(bytes)) return false;
        std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        if (n > 0) {
            static_assert(std::is_trivial_v<T>, "the cells are left uninitialised");
            if (n > static_cast<std::size_t>(-1) / sizeof(T)) return false;
            // A fresh pointer with a fresh deleter: reset() would keep the
            // deleter of cells adopted from a reservation, which unmaps.
            cells_ = LargeArray<T>(static_cast<T*>(allocateGridCells(n * sizeof(T))));
            if (!cells_) return false;
        }
        rows_ = rows;
        cols_ = cols;
        present_ = true;
        return true;
    }

    // Takes cells, which must hold rows x cols elements, as a grid of that
    // size in place of what it holds, without allocating. False (nothing
    // changed) when cells is empty or the size would not be accepted.
    bool adoptAs(int rows, int cols, LargeArray<T> cells) {
        std::uint64_t bytes = 0;
        if (!cells || !byteCount(rows, cols, bytes)) return false;
        release();
        cells_ = std::move(cells);
        rows_ = rows;
        cols_ = cols;
        present_ = true;
        return true;
    }

    void release() {
        forget();
        cells_ = LargeArray<T>();
        rows_ = 0;
        cols_ = 0;
        present_ = false;
    }

    // The byte count of a rows x cols grid, refused when it would not fit in
    // 32 bits or a count is negative.
    static bool byteCount(int rows, int cols, std::uint64_t& bytes) {
        if (rows < 0 || cols < 0) return false;
        // rows * cols < 2^62 cannot wrap 64 bits; test it before scaling.
        std::uint64_t cells = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
        if (cells > 0xFFFFFFFFull / sizeof(T)) return false;
        bytes = cells * sizeof(T);
        return true;
    }

private:
    static constexpr signed char kUnknown = -1, kNotFinite = 0, kFinite = 1;

    // Loads first: threads writing rows of one grid would otherwise store
    // to one cache line on every row they take.
    void forget() {
        if (finite_.load(std::memory_order_relaxed) != kUnknown) finite_.store(kUnknown, std::memory_order_relaxed);
        if (version_.load(std::memory_order_relaxed) != 0) version_.store(0, std::memory_order_release);
    }

    LargeArray<T> cells_;
    int rows_ = 0;
    int cols_ = 0;
    bool present_ = false;
    mutable std::atomic<signed char> finite_{kUnknown};
    mutable std::atomic<std::uint64_t> version_{0};  // 0: not named since the last change
};

}  // namespace gridtint
