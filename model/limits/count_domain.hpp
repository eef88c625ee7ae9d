#pragma once

// The checks every public entry for a count over a known background
// makes: the same domain as the Feldman-Cousins interval's. Internal to
// the model.

#include "model/poisson/poisson.hpp"
#include "model/poisson/ends.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fc::limits {

inline void check_count_domain(std::int64_t n0, double b, const Level& level) {
    if (n0 < 0 || n0 > poisson_largest_count) throw std::domain_error("n0 outside 0 to 1e7: " + std::to_string(n0));
    poisson::check_background_and_level(b, level);
}

// ln(1 - cl), from whichever of cl and alpha holds its digits.
inline double log_alpha(const Level& level) {
    return level.cl < 0.5 ? std::log1p(-level.cl) : std::log(level.alpha);
}

}  // namespace fc::limits
