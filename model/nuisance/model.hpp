#pragma once

// The pieces of the nuisance model its belt and sums stand on: ln q, the
// tails of N under the nuisance, and the ordering's denominator. Internal
// to the model.

#include "model/numeric/level.hpp"
#include "model/nuisance/nuisance.hpp"

#include <cstdint>

namespace fc::nuisance {

using Count = std::int64_t;

// Log-normal shares are summed up to this count: they cost a multiply a
// node and count, against a rule of hundreds of nodes for each q by
// quadrature; a wide background's heavy tail sends the walk to counts in
// the thousands. Past it two log-normal terms are integrated in two
// dimensions, minutes for one interval, and are refused.
inline constexpr Count largest_lognormal_count_summed = 4000;

// ln P(n | lambda), from half the deviance so that no large terms cancel.
double log_poisson(Count n, double lambda);

// ln q(n | mu).
double log_probability(Count n, double mu, const Nuisance& nuisance);

// ln q(n | mu) - ln q(m | mu).
double log_probability_ratio(Count n, Count m, double mu, const Nuisance& nuisance);

// cl - P(a < N < c | mu) under the nuisance, computed from whichever side
// of the probability keeps its digits.
double membership_margin(Count a, Count c, double mu, const Nuisance& nuisance, const Level& level);

// P(N <= k | mu) under the nuisance.
double count_at_most(Count k, double mu, const Nuisance& nuisance);

// The mean mu >= 0 that maximises q(n | mu).
double best_mean(Count n, const Nuisance& nuisance);

// ln of the ratio's denominator for n: q(n | mu_best(n)), or, for Hill's
// ordering, P(n | max(n, b)).
double log_denominator(Count n, const Nuisance& nuisance);

// Whether the model has an uncertainty to integrate.
inline bool uncertain(const Nuisance& nuisance) {
    return nuisance.b_sigma > 0 || nuisance.eff_sigma > 0 || has_sideband(nuisance);
}

// The same model in units of the mean signal count s = eff mu: eff = 1,
// its spread relative. The model sees mu only through eff' mu, so an answer
// for s is eff times the answer for mu; computed in s, no tolerance of the
// searches (absolute below 1, as counts are) depends on eff's size, which
// runs from 1e-6 to 1e6 and left ends near mu = 1e-7 off by 1e-5.
inline Nuisance in_signal_counts(const Nuisance& nuisance) {
    Nuisance unit = nuisance;
    unit.eff = 1;
    unit.eff_sigma = nuisance.eff_sigma / nuisance.eff;
    return unit;
}

}  // namespace fc::nuisance

namespace fc::nuisance {

// The interval with either uncertainty above zero, its ends raw; no checks.
// `between` is called before each tie and margin the walk solves.
Interval uncertain_interval(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between = {});

// Each end alone, where the other may cost more or lie beyond reach.
double uncertain_lower_end(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between = {});
double uncertain_upper_end(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between = {});

// The upper end fixed as for a known background: the largest raw upper
// end over the background estimates from b to b + 1, the spreads held.
double uncertain_fixed_upper_end(Count n0, const Nuisance& nuisance, const Level& level,
                                 const BetweenSteps& between = {});

}  // namespace fc::nuisance
