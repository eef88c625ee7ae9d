#pragma once

// The lower tail of a count under an uncertain background and efficiency,
// ln E[P(N <= n0 | eff' mu + b')], to a relative 1e-13 however small it
// is: CLs divides two of them, the flat-prior Bayesian limit too. Internal
// to the model.

#include "model/limits/count_tail_log.hpp"
#include "model/nuisance/nuisance.hpp"

namespace fc::limits {

double log_nuisance_count_at_most(Count n0, double mu, const Nuisance& nuisance);

}  // namespace fc::limits
