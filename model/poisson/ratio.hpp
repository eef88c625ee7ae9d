#pragma once

// The pieces every Poisson computation stands on: the likelihood ratio,
// the mean at which two counts rank equally, and whether an observed
// count still makes it into an acceptance set. Internal to the model.

#include "model/numeric/level.hpp"

#include <cstdint>

namespace fc::poisson {

using Count = std::int64_t;

// k ln(k / s) - k + s: how far a count k lies from a mean s >= 0, half
// the deviance. Zero at k = s, never negative; computed without
// cancellation near k = s and exactly s at k = 0.
double half_deviance(double k, double s);

// P(N <= k | s) and P(N >= k | s), for any count and mean: exactly 0
// where the tail is surely no more than `negligible` (by default, where
// it lies beyond the smallest double, on the way to which the incomplete
// gamma function would overflow).
double count_at_most(Count k, double s, double negligible = 0);
double count_at_least(Count k, double s, double negligible = 0);

// ln R(k) for the mean mu >= 0 over a background b >= 0: never positive,
// zero where k is the best-fitting count.
double log_ratio(Count k, double mu, double b);

// The mean mu >= 0 at which R(n) = R(n0) for n != n0. Above it a count
// n > n0 ranks before n0; below it a count n < n0 does. Increasing in n on
// either side of n0; zero where both counts lie at or below b, whose
// ratios are all 1 at mu = 0.
double tie_mean(Count n0, Count n, double b);

// Whether n0 is still taken into the acceptance set of mean s = mu + b
// when the counts ranked before it are those strictly between a and c
// (n0 itself being a or c): positive when their probability falls short
// of cl, so that n0 is reached before the set is full. The margin is
// computed from whichever side of the probability keeps its digits.
double membership_margin(Count a, Count c, double s, const Level& level);

}  // namespace fc::poisson
