#pragma once

// The cells of the count space that can matter for mu in a given range,
// each with its distance from its own best mean, computed once. Internal
// to the model.
//
// Each channel's counts are cut to a range outside which its Poisson tails
// hold no more than a share of the pruning's bound at every mu of the
// range. Inside that box a cell is kept when its probability can reach a
// threshold somewhere in the range: the range is cut into pieces, and on
// each piece P(n | mu) is at most the product over channels of
// max P(n_i | lambda), lambda over the piece. The probability of the
// cells left out is bounded the same way, summed as the box is walked,
// and the threshold lowered until that bound is within
// combined_pruned_probability on every piece. The cells come most
// probable first, by that bound.

#include "model/combine/best_mean.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace fc::combine {

struct CountSpace {
    std::vector<Count> first;                   // per channel, its lowest count
    std::vector<std::vector<std::uint16_t>> at; // per channel, each cell's count less `first`
    std::vector<double> distance;               // per cell, at its best mean
    std::vector<double> most;                   // per cell, ln of a bound on its probability over the range
    std::size_t cells() const { return distance.size(); }
};

// Throws CountSpaceTooLarge where the cells kept would pass
// combined_largest_cells (or a channel's range 65535 counts).
CountSpace enumerate_counts(const Means& means, double mu_lo, double mu_hi, const std::function<void()>& between);

}  // namespace fc::combine
