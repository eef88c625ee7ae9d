#pragma once

// The random numbers of one (point, block of toys): Philox keyed by the
// seed, its counter holding the draw's number, the block's number and a
// 64-bit hash of the point (its amplitude's bits and its node). A point is
// named by its values, not its place in a list, so a shard, a subset or a
// longer list of amplitudes gives the same toys at the same point.

#include "model/scan/philox.hpp"

#include <bit>
#include <cstdint>

namespace fcscan {

class ToyStream {
public:
    ToyStream(std::uint64_t seed, double amplitude, std::uint64_t node, std::uint32_t block)
        : key_{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)} {
        // -0.0 and 0.0 are the same point.
        const std::uint64_t point = mix64(std::bit_cast<std::uint64_t>(amplitude + 0.0) ^ mix64(node));
        counter_ = {0, block, static_cast<std::uint32_t>(point), static_cast<std::uint32_t>(point >> 32)};
    }

    // The next uniform number in [0, 1), a multiple of 2^-53.
    double uniform() {
        if (used_ == 2) refill();
        const std::uint64_t bits = words_[used_++];
        return static_cast<double>(bits >> 11) * 0x1p-53;
    }

private:
    void refill() {
        const PhiloxCounter out = philox4x32_10(counter_, key_);
        ++counter_[0];
        words_[0] = (std::uint64_t{out[1]} << 32) | out[0];
        words_[1] = (std::uint64_t{out[3]} << 32) | out[2];
        used_ = 0;
    }

    PhiloxKey key_;
    PhiloxCounter counter_;
    std::uint64_t words_[2] = {0, 0};
    int used_ = 2;
};

}  // namespace fcscan
