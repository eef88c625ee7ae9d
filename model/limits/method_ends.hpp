#pragma once

// Any method's interval without the checks of its public entry, for the
// model's own sums over counts, which reach past the largest count a user
// may give. Internal to the model.

#include "model/limits/limit_method.hpp"
#include "model/poisson/ratio.hpp"

namespace fc::limits {

Interval roe_woodroofe_ends(poisson::Count n0, double b, const Level& level);

Interval method_ends(Method method, poisson::Count n0, double b, const Level& level, UpperEnd upper);

}  // namespace fc::limits
