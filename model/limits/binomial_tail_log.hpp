#pragma once

// ln P(K <= m) for K ~ Binomial(N, p): the chance that a background
// conditioned on count m at most fits beneath a total of N. It underflows
// long before the ratios built from it do, so far below the mean it is
// taken as the top term times the fast sum of the rest. Internal to the
// model.

#include "model/poisson/ratio.hpp"

namespace fc::limits {

using poisson::Count;

// p and q = 1 - p are given each with its own digits; -inf where K <= m
// cannot happen (q = 0, m < N).
double log_binomial_at_most(Count m, Count N, double p, double q);

}  // namespace fc::limits
