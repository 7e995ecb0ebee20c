// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the large buffers of a run (grids, the canvas, read blocks):
// each starts on a 2 MiB boundary and is offered to the system for large
// pages. A buffer is otherwise faulted in 4 KiB page by page when first
// written, and on virtual machines those faults cost more than filling it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace gridtint {

// Asks that the 2 MiB pages wholly inside [start, start + bytes) be backed
// by large pages; a hint the system may ignore.
void adviseLargePages(void* start, std::size_t bytes);

// bytes of uninitialised memory, released with std::free; nullptr when
// memory runs out. Requests under 1 MiB are plain allocations.
void* allocateLarge(std::size_t bytes) noexcept;

// Frees a buffer of allocateLarge (mapped 0) or unmaps one of
// reserveLargeArray (mapped: the bytes of its mapping).
struct LargeFree {
    std::size_t mapped = 0;
    void operator()(void* p) const noexcept;
};

template <class T>
using LargeArray = std::unique_ptr<T[], LargeFree>;

// count uninitialised elements; empty when memory runs out or the byte
// count would not fit.
template <class T>
LargeArray<T> allocateLargeArray(std::size_t count) noexcept {
    static_assert(std::is_trivial_v<T>, "the elements are left uninitialised");
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
    return LargeArray<T>(static_cast<T*>(allocateLarge(count * sizeof(T))));
}

// Address space for count elements that a buffer fills from its start
// without moving, when only a bound of its final size is known: pages cost
// nothing until written, are zero when first read, and are offered large
// pages. Empty when the space cannot be had.
void* reserveLarge(std::size_t bytes, std::size_t& mapped) noexcept;

// count elements of the space reserve(bytes, mapped) gives.
template <class T>
LargeArray<T> reserveArray(std::size_t count, void* (*reserve)(std::size_t, std::size_t&) noexcept) noexcept {
    static_assert(std::is_trivial_v<T>, "the elements are left as the system gives them");
    if (count > static_cast<std::size_t>(-1) / 2 / sizeof(T)) return nullptr;
    std::size_t mapped = 0;
    T* p = static_cast<T*>(reserve(count * sizeof(T), mapped));
    return LargeArray<T>(p, LargeFree{mapped});
}

template <class T>
LargeArray<T> reserveLargeArray(std::size_t count) noexcept {
    return reserveArray<T>(count, reserveLarge);
}

// Address space for count elements written only in stretches here and
// there, each from its start (the converted values of a run's parts, laid
// out for the densest file): on small pages, so that only the pages written
// cost the system a clear. Empty when the space cannot be had.
void* reserveSparse(std::size_t bytes, std::size_t& mapped) noexcept;

template <class T>
LargeArray<T> reserveSparseArray(std::size_t count) noexcept {
    return reserveArray<T>(count, reserveSparse);
}

// Gives the address space of a reserved buffer past its first count
// elements back to the system; the buffer keeps those elements.
void unmapReservedTail(void* start, std::size_t& mapped, std::size_t keepBytes) noexcept;
template <class T>
void shrinkReserved(LargeArray<T>& buffer, std::size_t count) noexcept {
    if (buffer && buffer.get_deleter().mapped != 0)
        unmapReservedTail(buffer.get(), buffer.get_deleter().mapped, count * sizeof(T));
}

// How many more bytes of memory this process can map and use: what its
// address-space limit (ulimit -v) leaves beside what it has mapped, and no
// more than the machine's available memory. All bits set when neither is
// known. A reservation beyond it would only fail, or make a later one fail.
std::uint64_t memoryRoom() noexcept;
// The same from the figures themselves (limit and available all bits set:
// none), which memoryRoom reads from the system.
std::uint64_t memoryRoomOf(std::uint64_t addressLimit, std::uint64_t mapped, std::uint64_t available) noexcept;

// Hands the whole pages inside [start, start + bytes) of a reserved buffer
// back to the system; they read as zero afterwards.
void releasePages(void* start, std::size_t bytes) noexcept;

// Hands the free memory the allocator keeps for later requests back to the
// system, where the C library can: after a burst of temporary buffers that
// a long task (a read filling hundreds of MiB) will not reuse.
void returnFreeMemory() noexcept;

}  // namespace gridtint
