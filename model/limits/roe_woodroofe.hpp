#pragma once

// The Roe-Woodroofe interval (B. P. Roe and M. B. Woodroofe, Phys. Rev. D
// 60 (1999) 053009) for a count n0 over a known background b: the
// Feldman-Cousins construction with the background conditioned on being
// at most n0. The probability of n given mu is
// q(n | mu) = P(S + B = n | B <= n0), S ~ Poisson(mu), B ~ Poisson(b); the
// acceptance set of mu takes n in decreasing q(n | mu) / q(n | mu_best(n)),
// mu_best(n) the true maximiser, until the summed q reaches cl. The belt
// depends on n0 itself. Every end is where membership changes, islands
// included, never read off a grid of mu. No I/O.

#include "model/numeric/level.hpp"

#include <cstdint>

namespace fc {

// 0 <= n0 <= poisson_largest_count, 0 <= b <= poisson_largest_background,
// 0 < cl < 1: std::domain_error otherwise. std::runtime_error where the
// belt breaks what the exact walk over it needs (ties of counts above n0
// out of order), rather than an answer that might be wrong.
Interval roe_woodroofe_interval(std::int64_t n0, double b, const Level& level);

}  // namespace fc
