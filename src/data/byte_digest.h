// SPDX-License-Identifier: GPL-3.0-or-later
// A 64-bit digest of a run of bytes, taken as they are read, for telling
// whether two reads of a file saw the same bytes. It is the same however the
// run is cut into pieces, so that a reader of large blocks and a reader of
// small ones agree.
//
// It is no checksum against an adversary: two different runs have the same
// digest about once in 2^64, which is all a file that changed between two
// reads needs.
//
// Speed: four independent lanes of eight bytes each, several GB a second;
// well below what parsing the same bytes costs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gridtint {

class ByteDigest {
public:
    void add(const char* bytes, std::size_t n);
    // The digest of every byte added so far (adding may go on after).
    std::uint64_t value() const;
    // How many bytes were added.
    long long size() const { return static_cast<long long>(total_); }

private:
    static constexpr std::size_t kStripe = 32;
    void addStripes(const unsigned char* p, std::size_t stripes);

    std::uint64_t lanes_[4] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL,
                               0x082EFA98EC4E6C89ULL};
    unsigned char held_[kStripe] = {};  // the bytes of a stripe not yet whole
    std::size_t heldCount_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace gridtint
