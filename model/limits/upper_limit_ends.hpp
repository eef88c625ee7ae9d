#pragma once

// The upper limits without the checks of their public entries, for the
// model's own sums over counts, which reach past the largest count a user
// may give. Internal to the model.

#include "model/numeric/level.hpp"

#include <cstdint>

namespace fc::limits {

double cls_upper(std::int64_t n0, double b, const Level& level);
double bayes_flat_upper(std::int64_t n0, double b, const Level& level);

}  // namespace fc::limits
