#pragma once

// The four levels every interval is quoted at unless asked otherwise: the
// calculator's, the table's columns and the tools' defaults alike.

#include "model/numeric/level.hpp"

#include <array>
#include <cmath>

namespace fc {

// 68.27 % is the content of +-1 sigma of a Gaussian, not the rounded
// decimal, so that the belt's far-out ends are exactly x0 +- 1.
inline const std::array<Level, 4>& standard_levels() {
    static const std::array<Level, 4> all{{
        {"68.27%", std::erf(1 / std::sqrt(2.0)), std::erfc(1 / std::sqrt(2.0))},
        {"90.00%", 0.90, 0.10},
        {"95.00%", 0.95, 0.05},
        {"99.00%", 0.99, 0.01},
    }};
    return all;
}

}  // namespace fc
