#pragma once

// Where a count surely drops out of every acceptance set, so that the
// search for an interval's end can start close to it: bounds from the
// Chernoff inequality, monotone in the mean, so that what holds at the
// cap holds all the way beyond it. Internal to the model.

#include "model/poisson/ratio.hpp"

namespace fc::poisson {

// A mean s >= max(n0, b_top) above which n0 belongs to no acceptance set
// for any background up to b_top.
double upper_cap(Count n0, double b_top, const Level& level);

// For n0 > b: a mean s in [b, n0] below which n0 belongs to no
// acceptance set; b itself when no such mean lies above b.
double lower_cap(Count n0, double b, const Level& level);

}  // namespace fc::poisson
