#pragma once

// The background of a Roe-Woodroofe belt: B ~ Poisson(b) given B <= n0,
// held as the relative weights of the counts where it is not negligible,
// and the upper tail of a total S + B with S ~ Poisson(mu) over it.
// Internal to the model.

#include "model/poisson/ratio.hpp"

#include <vector>

namespace fc::limits {

using poisson::Count;

class ConditionedBackground {
public:
    ConditionedBackground(Count n0, double b);

    // P(S + B >= c | B <= n0) for S ~ Poisson(mu), mu >= 0.
    double total_at_least(Count c, double mu) const;

private:
    Count first_ = 0;              // the first count weighed
    std::vector<double> weights_;  // of first_, first_ + 1, ..., relative
    double sum_ = 0;
};

}  // namespace fc::limits
