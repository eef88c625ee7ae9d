#pragma once

// The interval's ends without the checks of the public entry, for the
// model's own sums, which reach counts past the largest a user may give;
// and the checks every public entry makes. Internal to the model.

#include "model/poisson/poisson.hpp"
#include "model/poisson/ratio.hpp"

namespace fc::poisson {

Interval interval_ends(Count n0, double b, const Level& level, UpperEnd upper);

// std::domain_error for a background outside 0 to 1e7 or a level
// outside (0, 1).
void check_background_and_level(double b, const Level& level);

}  // namespace fc::poisson
