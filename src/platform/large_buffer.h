// Memory for the large buffers of a run (grids, the canvas, read blocks):
// each starts on a 2 MiB boundary and is offered to the system for large
// pages. A buffer is otherwise faulted in 4 KiB page by page when first
// written, and on virtual machines those faults cost more than filling it.
#pragma once

#include <cstddef>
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

template <class T>
LargeArray<T> reserveLargeArray(std::size_t count) noexcept {
    static_assert(std::is_trivial_v<T>, "the elements are left as the system gives them");
    if (count > static_cast<std::size_t>(-1) / 2 / sizeof(T)) return nullptr;
    std::size_t mapped = 0;
    T* p = static_cast<T*>(reserveLarge(count * sizeof(T), mapped));
    return LargeArray<T>(p, LargeFree{mapped});
}

// Hands the whole pages inside [start, start + bytes) of a reserved buffer
// back to the system; they read as zero afterwards.
void releasePages(void* start, std::size_t bytes) noexcept;

}  // namespace gridtint
