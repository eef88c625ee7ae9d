#pragma once

// The counts an experiment expecting the background alone can see, with
// their probabilities q(n | 0) under the background's spread: what a
// sensitivity or an expected limit sums over. Internal to the model.

#include "model/nuisance/model.hpp"

#include <vector>

namespace fc::nuisance {

struct CountChance {
    Count n;
    double probability;  // q(n | 0), above 0
};

// From n = 0 until those left hold less than 1e-12 of the probability,
// or, past the background's reach, a count's own probability is below
// 1e-17: the limits grow no faster than the counts, so what is left cannot
// show in a sum's digits. Counts of probability 0 are left out.
// std::domain_error where the spread reaches counts past the model's
// largest, refused before any is listed.
std::vector<CountChance> background_counts(const Nuisance& nuisance);

}  // namespace fc::nuisance
