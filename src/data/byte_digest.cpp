// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/byte_digest.h"

#include <cstring>

namespace gridtint {

namespace {

// Odd multipliers with their bits well spread (the first is 2^64 over the
// golden ratio).
constexpr std::uint64_t kMulA = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kMulB = 0xD6E8FEB86659FD93ULL;

inline std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// Byte order does not matter: both reads compared run on one machine.
inline std::uint64_t word(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t mixIn(std::uint64_t lane, std::uint64_t w) { return rotl(lane + w * kMulB, 29) * kMulA; }

// Spreads every bit of h over the whole word.
inline std::uint64_t settle(std::uint64_t h) {
    h ^= h >> 32;
    h *= kMulB;
    h ^= h >> 29;
    h *= kMulA;
    h ^= h >> 32;
    return h;
}

}  // namespace

void ByteDigest::addStripes(const unsigned char* p, std::size_t stripes) {
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (std::size_t k = 0; k < stripes; ++k, p += kStripe) {
        a = mixIn(a, word(p));
        b = mixIn(b, word(p + 8));
        c = mixIn(c, word(p + 16));
        d = mixIn(d, word(p + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
}

void ByteDigest::add(const char* bytes, std::size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    total_ += n;
    if (heldCount_ > 0) {
        const std::size_t take = n < kStripe - heldCount_ ? n : kStripe - heldCount_;
        std::memcpy(held_ + heldCount_, p, take);
        heldCount_ += take;
        p += take;
        n -= take;
        if (heldCount_ < kStripe) return;
        addStripes(held_, 1);
        heldCount_ = 0;
    }
    const std::size_t stripes = n / kStripe;
    addStripes(p, stripes);
    p += stripes * kStripe;
    n -= stripes * kStripe;
    std::memcpy(held_, p, n);
    heldCount_ = n;
}

std::uint64_t ByteDigest::value() const {
    std::uint64_t h = settle(total_ * kMulA + 1);
    for (std::uint64_t lane : lanes_) h = rotl(h ^ settle(lane), 27) * kMulB + kMulA;
    // The bytes of an unfinished stripe, padded with zeros: the count of
    // bytes above tells the padding from zeros that were read.
    unsigned char last[kStripe] = {};
    std::memcpy(last, held_, heldCount_);
    for (std::size_t at = 0; at < heldCount_; at += 8) h = mixIn(h, word(last + at));
    return settle(h);
}

}  // namespace gridtint
