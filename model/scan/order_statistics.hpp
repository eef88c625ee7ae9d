#pragma once

// The critical value from the toys' statistics: the smallest t with at
// least a fraction cl of them at or below it, and its standard error from
// the order statistics about it.

#include <vector>

namespace fcscan {

struct Critical {
    double value = 0;
    double standard_error = 0;
};

// The toys' rank of the critical value (1-based): ceil(cl T), at least 1.
std::size_t critical_rank(std::size_t toys, double cl);

// statistics: one a toy, any order (they are sorted here). The standard
// error is half the distance between the order statistics
// sqrt(T cl (1 - cl)) ranks either side of the critical one (the binomial
// spread of the count of toys below the true quantile), clamped to the
// sample: 0 where those ranks hold equal values.
Critical critical_from(std::vector<double> statistics, double cl);

}  // namespace fcscan
