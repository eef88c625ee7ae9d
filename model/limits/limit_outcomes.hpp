#pragma once

// An upper limit's distribution over the counts an experiment may see,
// read as the mean and the points of the bands. Internal to the model.

#include "model/limits/expected_limits.hpp"
#include "model/nuisance/nuisance.hpp"

#include <vector>

namespace fc::limits {

struct Outcome {
    double limit;
    double probability;
};

// The mean summed in the list's order; the points read from the limits
// sorted by value (equal ones together), the mass missing from the list
// taken to lie past its largest limit.
ExpectedLimits expected_of(const std::vector<Outcome>& list);

// std::domain_error for estimates whose flat-prior posterior cannot be
// normalised: a truncated Gaussian efficiency.
void check_posterior(const Nuisance& nuisance);

}  // namespace fc::limits
