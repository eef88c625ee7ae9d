#pragma once

// The three methods with uncertain backgrounds and yields, on the
// enumerated count space of uncertain.hpp. Internal to the model; the
// public functions of combine.hpp choose them.

#include "model/combine/uncertain.hpp"

namespace fc::combine {

Interval uncertain_interval(const std::vector<Channel>& channels, const CombinedSpread& spread, const Level& level,
                            const BetweenSteps& between);

// CLs over the enumerated cells: known channels too where one has b = 0
// (the closed-form corners of cls.cpp need every weight finite).
Interval enumerated_cls_interval(const std::vector<Channel>& channels, const CombinedSpread& spread,
                                 const Level& level, const BetweenSteps& between);

Interval uncertain_bayes_interval(const std::vector<Channel>& channels, const CombinedSpread& spread,
                                  const Level& level, const BetweenSteps& between);

}  // namespace fc::combine
