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
// combined_pruned_probability on every piece. The cells come roughly
// most probable first, by that bound; each piece lists the cells that reach
// the threshold on it, which are all a sum over a stretch within it needs
// (the rest are counted in the bound).

#include "model/combine/best_mean.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace fc::combine {

struct CountSpace {
    std::vector<Count> first;                   // per channel, its lowest count
    std::vector<std::vector<std::uint16_t>> at; // per channel, each cell's count less `first`
    std::vector<double> distance;               // per cell, at its best mean
    std::vector<double> edges;                  // the pieces of the mu range: piece j is [edges[j], edges[j + 1]]
    // While the cells are walked, in the walk's order (then emptied): per
    // cell, ln of a bound on its probability over the range, and a bit for
    // each piece it reaches the threshold on.
    std::vector<double> most;
    std::vector<std::uint64_t> reached;
    std::vector<std::vector<std::uint32_t>> in_piece;  // per piece, the cells that reach the threshold on it
    std::size_t cells() const { return distance.size(); }

    // The cells a sum over [mu_a, mu_b] needs: one piece's where the
    // stretch lies within it, else every cell. nullptr for every cell.
    const std::vector<std::uint32_t>* cells_for(double mu_a, double mu_b) const;
};

// Throws CountSpaceTooLarge where the cells kept would pass
// combined_largest_cells (or a channel's range 65535 counts). `pruned`:
// the probability that may be left out, combined_pruned_probability for
// ends; more for a space that only has to prove n0 out.
CountSpace enumerate_counts(const Means& means, double mu_lo, double mu_hi, const std::function<void()>& between,
                            double pruned = combined_pruned_probability);

// The observed counts and their distance from their own best mean, for a
// space that keeps only the cells that can rank above them somewhere in
// its range: the others add nothing to any sum above n0 over it, so
// leaving them out moves no sum there. Each term of
// ln R(n) - ln R(n0) is monotone in mu; a cell whose terms, each at its
// larger end of the range, sum to no more than 0 is above n0 nowhere.
struct ObservedCounts {
    std::vector<Count> n0;
    double distance;
};
CountSpace enumerate_counts_above(const Means& means, double mu_lo, double mu_hi, const ObservedCounts& observed,
                                  const std::function<void()>& between);

}  // namespace fc::combine
