#pragma once

// The CLs upper limit (A. L. Read, J. Phys. G 28 (2002) 2693) for a count
// n0 over a known background b: the signal mu at which
// CLs(mu) = P(N <= n0 | mu + b) / P(N <= n0 | b) falls to 1 - cl. The
// ratio of the two tails is solved where it is exact, never on a grid of
// mu. No I/O.

#include "model/numeric/level.hpp"

#include <cstdint>

namespace fc {

// 0 <= n0 <= poisson_largest_count, 0 <= b <= poisson_largest_background,
// 0 < cl < 1; std::domain_error otherwise.
double cls_upper_limit(std::int64_t n0, double b, const Level& level);

}  // namespace fc
