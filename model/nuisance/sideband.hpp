#pragma once

// A background measured in a sideband: m counts in a control region tau
// times the signal region's. With a flat prior the background's pdf is
// the Gamma posterior b' ~ Gamma(m + 1, rate tau), and the signal
// region's background count, a Poisson of mean b', is negative binomial:
//   P(B = j) = C(j + m, j) p^(m + 1) (1 - p)^j,  p = tau / (1 + tau).
// N = S + B with S ~ Poisson(eff' mu), so q(n | mu) and its tails are
// finite sums over S's share, exact for a known efficiency; an uncertain
// one is integrated over those sums as MeanLaw integrates its pdfs.
// Internal to the model.

#include "model/nuisance/model.hpp"

namespace fc::nuisance {

// ln q(n | mu), P(N <= k | mu) and its logarithm (which keeps its
// digits far into the tail, as CLs's ratio needs), and the membership
// margin cl - P(a < N < c | mu), for a nuisance with a sideband.
double sideband_log_probability(Count n, double mu, const Nuisance& nuisance);
double sideband_count_at_most(Count k, double mu, const Nuisance& nuisance);
double sideband_log_count_at_most(Count k, double mu, const Nuisance& nuisance);
double sideband_margin(Count a, Count c, double mu, const Nuisance& nuisance, const Level& level);

// The mean (m + 1) / tau of b' and the standard deviation of B, sqrt((m +
// 1)(1 + tau)) / tau.
double sideband_background_mean(const Nuisance& nuisance);
double sideband_count_spread(const Nuisance& nuisance);

}  // namespace fc::nuisance
