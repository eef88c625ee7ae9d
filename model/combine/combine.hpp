#pragma once

// model/combine: several channels counting one shared signal, their exact
// Feldman-Cousins interval over the whole count space. It stands on
// nuisance, poisson and numeric and must not include limits or gauss.

// Channel i counts n_i ~ Poisson(w_i mu + b_i), one mu >= 0 for all. The
// ordering is the likelihood ratio over the whole count space,
// R(n; mu) = P(n | mu) / P(n | mu_best(n)), mu_best(n) >= 0 maximising
// P(n | mu). n0 is in the acceptance set of mu when the cells ranked
// strictly above it hold less than cl; cells whose ln R ties with n0's
// within rounding are not above it (they enter as one block). The interval
// is the infimum and supremum of every mu whose set holds n0 (which need
// not be one stretch). Ends are raw: the single count's fix has no
// published counterpart here. Every end is solved where n0's membership
// changes, never read off a grid of mu. No I/O.

#include "model/numeric/level.hpp"
#include "model/nuisance/nuisance.hpp"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fc {

// One channel: its observed count, expected background and signal yield
// per unit mu.
struct Channel {
    std::int64_t n = 0;
    double b = 0;
    double w = 1;
};

// The domain answered, per channel.
inline constexpr std::int64_t combined_largest_count = 100'000;
inline constexpr double combined_largest_background = 1e5;
inline constexpr double combined_smallest_yield = 1e-6;
inline constexpr double combined_largest_yield = 1e6;

// The most cells of the count space an interval enumerates (after
// pruning): past it the work and the memory grow beyond what an
// interval may cost, and the computation is refused.
inline constexpr std::size_t combined_largest_cells = 4'000'000;

// The total probability the pruning may leave out at any mu the ends are
// sought at: the margins move by no more, and the ends by this over the
// slope of the probability ranked above n0.
inline constexpr double combined_pruned_probability = 1e-12;

// A refusal for a count space too large to enumerate: what() says how
// large and why.
class CountSpaceTooLarge : public std::length_error {
public:
    using std::length_error::length_error;
};

// std::domain_error naming the channel ("channel 2", from 1) and the value
// for a count, background or yield outside the domain, or no channels.
void check_channels(const std::vector<Channel>& channels);

// The interval for the observed counts, at a level strictly between 0 and
// 1. Throws CountSpaceTooLarge past combined_largest_cells. `between` is
// called between the steps of the search, so that a caller can stop it.
Interval combined_interval(const std::vector<Channel>& channels, const Level& level,
                           const BetweenSteps& between = {});

// The Bayesian upper limit with a flat prior on mu >= 0: [0, mu_up] with
// the posterior, the product of the channels' likelihoods, holding cl
// below mu_up. One channel is bayes_flat_upper_limit of its count, over w.
Interval combined_bayes_interval(const std::vector<Channel>& channels, const Level& level);

// The CLs upper limit with q = -2 ln [P(n | mu) / P(n | 0)], its tails
// summed over the count space: [0, mu_up] with CLs(mu_up) = 1 - cl. One
// channel is cls_upper_limit of its count, over w. Several channels need
// every background above 0 (std::domain_error naming the channel).
Interval combined_cls_interval(const std::vector<Channel>& channels, const Level& level);

// The coverage of the Feldman-Cousins intervals for known b and w: the
// probability, at a true mu, that the interval of the counts drawn holds
// mu. Each count vector's interval that can matter from 0 to mu_largest
// is solved once (the channels' counts n are not used). Throws what
// combined_interval throws.
class CombinedCoverage {
public:
    CombinedCoverage(const std::vector<Channel>& channels, const Level& level, double mu_largest,
                     const BetweenSteps& between = {});
    ~CombinedCoverage();
    CombinedCoverage(CombinedCoverage&&) noexcept;

    // 0 <= mu <= mu_largest; intervals taken closed.
    double at(double mu) const;

private:
    struct Cells;
    std::vector<Channel> channels_;
    std::unique_ptr<Cells> cells_;
};

}  // namespace fc
