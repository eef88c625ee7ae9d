#pragma once

// The Bayesian upper limit with a flat prior on mu >= 0 for a count n0
// over a known background b (the Particle Data Group's recipe): the mu_up
// at which the posterior holds cl, in closed form
// 1 - cl = Q(n0 + 1, mu_up + b) / Q(n0 + 1, b), Q the regularized upper
// incomplete gamma function, solved by its inverse. No I/O.

#include "model/numeric/level.hpp"

#include <cstdint>

namespace fc {

// 0 <= n0 <= poisson_largest_count, 0 <= b <= poisson_largest_background,
// 0 < cl < 1; std::domain_error otherwise.
double bayes_flat_upper_limit(std::int64_t n0, double b, const Level& level);

}  // namespace fc
