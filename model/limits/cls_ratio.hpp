#pragma once

// ln CLs(mu) = ln P(N <= n0 | b + mu) - ln P(N <= n0 | b), the tails
// summed as Poisson probabilities: the CLs limit solves it, and the
// Roe-Woodroofe belt's probability of the counts up to n0 is CLs itself.
// Internal to the model.

#include "model/limits/count_tail_log.hpp"

namespace fc::limits {

// ln P(N <= n0 | s) for any s, however far above n0.
double log_count_at_most(Count n0, double s);

// ln CLs(mu) for mu >= 0: never positive, exact for a signal far below
// b's last place too.
double log_cls_ratio(Count n0, double b, double mu);

}  // namespace fc::limits
