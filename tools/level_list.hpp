#pragma once

// The confidence levels a tool is asked for: a comma-separated list of
// fractions (0.9), percentages (90 or 90%) and multiples of sigma (2sigma,
// the content of mu +- 2 sigma, erf(2 / sqrt 2)). A number written below 1
// is a fraction, one above 1 a percentage; a bare 1 is refused, since it
// is one per cent to some readers and all of it to others. Every level
// lies strictly between 0 and 1 as a double.

#include "model/numeric/level.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace fctools {

using fc::Interval;
using fc::Level;

struct LevelList {
    std::vector<Level> levels;
    std::string problem;  // empty when the list was read
};

LevelList read_level_list(std::string_view list);

// The calculator's four levels, 68.27 % (erf(1/sqrt 2)) first.
std::vector<Level> default_levels();

}  // namespace fctools
