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
// per unit mu, and the standard deviations of the background and of the
// yield (absolute; 0 where known), independent of the other channels'.
struct Channel {
    std::int64_t n = 0;
    double b = 0;
    double w = 1;
    double b_sigma = 0;
    double w_sigma = 0;
};

// How the uncertainties spread, and one more shared by all channels: a
// factor f on every yield together (a luminosity), of mean 1 and relative
// standard deviation `shared_sigma`. Each uncertain quantity, f among
// them, is a Gaussian truncated at 0 or a log-normal of the given mean and
// standard deviation, as the single count's are (model/nuisance). With
// them
//   P(n | mu) = E_f [ prod_i q_i(n_i | f mu) ],
// q_i the channel's own probability with its background and yield
// integrated out (nuisance_probability), the expectation over f taken by
// a fixed quadrature.
struct CombinedSpread {
    NuisancePdf pdf = NuisancePdf::gauss;
    double shared_sigma = 0;
};

// Whether any channel or the shared factor has an uncertainty.
bool combined_uncertain(const std::vector<Channel>& channels, const CombinedSpread& spread);

// The largest shared relative standard deviation answered, as for each
// channel's own yield.
inline constexpr double combined_largest_shared_sigma = 10;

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
// for a count, background, yield or standard deviation outside the
// domain, or no channels; with an uncertainty a channel's domain is the
// single uncertain count's (check_nuisance).
void check_channels(const std::vector<Channel>& channels, const CombinedSpread& spread = {});

// The interval for the observed counts, at a level strictly between 0 and
// 1. Throws CountSpaceTooLarge past combined_largest_cells. `between` is
// called between the steps of the search, so that a caller can stop it.
// With uncertainties the count space is enumerated over a box and each
// cell's probability integrated; the ends are solved where n0's
// membership changes, every stretch of mu passed on the way proven out
// by bounds that hold whatever the uncertainties' pdfs.
Interval combined_interval(const std::vector<Channel>& channels, const Level& level,
                           const BetweenSteps& between = {}, const CombinedSpread& spread = {});

// The Bayesian upper limit with a flat prior on mu >= 0: [0, mu_up] with
// the posterior, the product of the channels' likelihoods, holding cl
// below mu_up. One channel is bayes_flat_upper_limit of its count, over w.
// With uncertainties the likelihood is P(n | mu) with them integrated out
// (the estimates' pdfs as priors). A truncated Gaussian yield keeps a
// density at 0, under which the posterior falls only like a power of mu:
// refused where every channel's yield (or the shared factor) is such.
Interval combined_bayes_interval(const std::vector<Channel>& channels, const Level& level,
                                 const CombinedSpread& spread = {}, const BetweenSteps& between = {});

// The CLs upper limit with q = -2 ln [P(n | mu) / P(n | 0)], its tails
// summed over the count space: [0, mu_up] with CLs(mu_up) = 1 - cl. One
// channel is cls_upper_limit of its count, over w (with uncertainties the
// hybrid one, both tails under the integrated probabilities). A channel
// with b = 0 known makes P(n | 0) = 0 for its counts above 0; q is then
// the limit b -> 0 of its value, which orders cells first by their total
// count in such channels (fewer ranks as more signal-free) and then by
// the rest of q.
Interval combined_cls_interval(const std::vector<Channel>& channels, const Level& level,
                               const CombinedSpread& spread = {}, const BetweenSteps& between = {});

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
