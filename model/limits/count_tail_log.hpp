#pragma once

// The logarithm of the lower tail P(N <= n0 | s) of a count, for the
// upper limits that are ratios of such tails (CLs, the flat-prior Bayesian
// limit). Far above n0 the tail underflows long before its ratio to
// another does, so it is written as P(n0 | s) times a factor near 1, with
// P(n0 | s) from the half deviance, whose differences keep their digits.
// Internal to the model.

#include "model/poisson/ratio.hpp"

namespace fc::limits {

using poisson::Count;

// ln n0! - (n0 ln n0 - n0): what is left of ln P(n0 | s) besides minus
// the half deviance, by Stirling's series where the terms would cancel.
double log_stirling_rest(Count n0);

// ln P(n0 | s) = -D(n0, s) - log_stirling_rest(n0).
double log_poisson_probability(Count n0, double s);

// Where the lower tail is below e^-30 of its largest term's scale: s far
// enough above n0 that P(N <= n0 | s) / P(n0 | s) is a fast sum.
bool far_above(Count n0, double s);

// ln P(N <= n0 | s) where it does not underflow: from the smaller tail.
double log_count_at_most_near(Count n0, double s);

}  // namespace fc::limits
