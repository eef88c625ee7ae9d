#pragma once

// The four confidence levels of the belt, the standard ones, in the order
// of the table's columns: each level has a lower-end and an upper-end
// column. The belt is built on the Gaussian model, whose names it uses as
// its own.

#include "model/gauss/gauss.hpp"
#include "model/numeric/standard_levels.hpp"

#include <array>

namespace fcbelt {

using namespace fc;

inline const std::array<Level, 4>& levels() { return standard_levels(); }

inline constexpr int level_count = 4;
inline constexpr int end_count = 2 * level_count;  // table columns 2 to 9

// The eight ends in the order of the table's columns 2 to 9.
using BeltRow = std::array<double, end_count>;
BeltRow belt_row(double x0);

}  // namespace fcbelt
