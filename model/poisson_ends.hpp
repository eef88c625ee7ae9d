#pragma once

// The interval's ends without the checks of the public entry, for the
// model's own sums, which reach counts past the largest a user may give.
// Internal to the model.

#include "model/poisson.hpp"
#include "model/poisson_ratio.hpp"

namespace fc::poisson {

Interval interval_ends(Count n0, double b, const Level& level, UpperEnd upper);

}  // namespace fc::poisson
