// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/large_buffer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace gridtint {

namespace {

constexpr std::size_t kLargePage = std::size_t(1) << 21;
constexpr std::size_t kLargeFrom = std::size_t(1) << 20;
constexpr std::size_t kSmallPage = std::size_t(1) << 12;
// About where clearing a large page costs less than faulting in the small
// pages of the tail one by one.
constexpr std::size_t kLargeTail = std::size_t(1) << 18;

}  // namespace

void adviseLargePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t from = (begin + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    const std::uintptr_t to = (begin + bytes) & ~std::uintptr_t(kLargePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void LargeFree::operator()(void* p) const noexcept {
    if (mapped != 0)
        ::munmap(p, mapped);
    else
        std::free(p);
}

void* reserveLarge(std::size_t bytes, std::size_t& mapped) noexcept {
    mapped = 0;
    if (bytes == 0 || bytes > static_cast<std::size_t>(-1) / 2) return nullptr;
    const std::size_t length = (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    // One large page more than asked, so that the start can be moved to a
    // large page boundary; the rest is unmapped again.
    void* p = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + length + kLargePage;
    if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    adviseLargePages(reinterpret_cast<void*>(aligned), length);
    mapped = length;
    return reinterpret_cast<void*>(aligned);
}

void* reserveSparse(std::size_t bytes, std::size_t& mapped) noexcept {
    mapped = 0;
    if (bytes == 0 || bytes > static_cast<std::size_t>(-1) / 2) return nullptr;
    const std::size_t length = (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_NOHUGEPAGE
    // A system that backs all memory with large pages would clear a whole
    // one for each stretch.
    ::madvise(p, length, MADV_NOHUGEPAGE);
#endif
    mapped = length;
    return p;
}

void unmapReservedTail(void* start, std::size_t& mapped, std::size_t keepBytes) noexcept {
    const std::size_t keep = (keepBytes + kSmallPage - 1) & ~(kSmallPage - 1);
    if (keep >= mapped || keep == 0) return;  // a mapping keeps at least one page
    if (::munmap(static_cast<char*>(start) + keep, mapped - keep) == 0) mapped = keep;
}

std::uint64_t memoryRoomOf(std::uint64_t addressLimit, std::uint64_t mapped, std::uint64_t available) noexcept {
    const std::uint64_t unknown = ~std::uint64_t{0};
    std::uint64_t room = unknown;
    if (addressLimit != unknown) room = addressLimit > mapped ? addressLimit - mapped : 0;
    return available < room ? available : room;
}

namespace {

// The bytes the process has mapped now, or 0 when unknown.
std::uint64_t mappedNow() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
}

// MemAvailable of the system, or all bits set when unknown.
std::uint64_t availableNow() {
    std::uint64_t bytes = ~std::uint64_t{0};
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return bytes;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            bytes = static_cast<std::uint64_t>(kb) * 1024;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

}  // namespace

std::uint64_t memoryRoom() noexcept {
    const std::uint64_t unknown = ~std::uint64_t{0};
    struct rlimit limit {};
    std::uint64_t addressLimit = unknown;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressLimit = static_cast<std::uint64_t>(limit.rlim_cur);
    return memoryRoomOf(addressLimit, addressLimit == unknown ? 0 : mappedNow(), availableNow());
}

void releasePages(void* start, std::size_t bytes) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t from = (begin + kSmallPage - 1) & ~std::uintptr_t(kSmallPage - 1);
    const std::uintptr_t to = (begin + bytes) & ~std::uintptr_t(kSmallPage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void returnFreeMemory() noexcept {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void* allocateLarge(std::size_t bytes) noexcept {
    if (bytes < kLargeFrom) return std::malloc(bytes > 0 ? bytes : 1);
    if (bytes > static_cast<std::size_t>(-1) - kLargePage) return nullptr;
    // A large page is cleared whole when first touched: a short tail past
    // the last one (a read block's few spare bytes) stays on small pages,
    // a long one gets a large page of its own.
    const std::size_t tail = bytes & (kLargePage - 1);
    const std::size_t rounded = tail >= kLargeTail ? (bytes + kLargePage - 1) & ~(kLargePage - 1)
                                                   : (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    // posix_memalign, not aligned_alloc: the size need not be a multiple
    // of the alignment.
    void* p = nullptr;
    if (::posix_memalign(&p, kLargePage, rounded) != 0) return nullptr;
    adviseLargePages(p, rounded);
    return p;
}

}  // namespace gridtint
