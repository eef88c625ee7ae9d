#pragma once

// The Feldman-Cousins belt for a count with a known background: n ~
// Poisson(mu + b), mu >= 0 unknown, b >= 0 known (any real). For each mu
// the acceptance set takes n in decreasing likelihood ratio
// R(n) = P(n | mu + b) / P(n | mu_best + b), mu_best = max(0, n - b),
// until the summed probability reaches cl. Every end is solved where
// membership changes (a tie of R in closed form, or a fixed set's
// probability crossing cl), never read off a grid of mu. No I/O.

#include "model/level.hpp"

#include <cstdint>
#include <vector>

namespace fc {

// The largest count and background the model answers for.
inline constexpr std::int64_t poisson_largest_count = 10'000'000;
inline constexpr double poisson_largest_background = 1e7;

// The acceptance set of a true mean mu >= 0: the counts n1 to n2.
struct CountRange {
    std::int64_t n1;
    std::int64_t n2;
};

CountRange poisson_acceptance(double mu, double b, const Level& level);

// The upper end as published: the largest raw upper end over every
// background b' in [b, b + 1], so that a larger background never gives a
// larger upper limit. Lower ends are the raw ones either way.
enum class UpperEnd { raw, fixed };

// The confidence interval for an observed n0: the infimum and supremum of
// every mu whose acceptance set holds n0 (which need not be one stretch).
// 0 <= n0 <= poisson_largest_count, 0 <= b <= poisson_largest_background.
Interval poisson_interval(std::int64_t n0, double b, const Level& level, UpperEnd upper = UpperEnd::fixed);

// The average upper end sum_n P(n | b) U(n, b) that an experiment
// expecting background b alone would report.
double poisson_sensitivity(double b, const Level& level, UpperEnd upper = UpperEnd::fixed);

}  // namespace fc
