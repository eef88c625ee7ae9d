#pragma once

// q(n | mu) and its tails for Gaussian spreads as finite sums, without
// quadrature.
// A Poisson count of lambda = eff' mu + b' is the sum of two independent
// counts, of means eff' mu and b', so
//   q(n | mu) = sum over k of E[P(k | eff' mu)] E[P(n - k | b')],
// and each factor has a closed-form recurrence in k (Gaussian terms) or
// an integral on nodes set by its own top (log-normal terms). Internal to
// the model.

#include "model/nuisance/model.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace fc::nuisance {

// ln q(n | mu) by the sum, or nothing where it is not taken: a count past
// the size at which quadrature is the cheaper, or a share that cannot be
// had to the model's accuracy (see the sources).
std::optional<double> log_probability_by_sum(Count n, double mu, const Nuisance& nuisance);

// ln q(n | mu) and ln q(m | mu) together, for the price of the larger.
std::optional<std::pair<double, double>> log_probabilities_by_sum(Count n, Count m, double mu,
                                                                  const Nuisance& nuisance);

// ln q(n | mu) for n = low..high, for the price of the one at high.
std::optional<std::vector<double>> log_probability_run_by_sum(Count low, Count high, double mu,
                                                              const Nuisance& nuisance);

// P(N <= k | mu), and the membership margin cl - P(a < N < c | mu), by
// sums over the two shares, or nothing where they are not taken (also
// for a level whose smaller side is below 1e-200, whose sums would
// underflow).
std::optional<double> count_at_most_by_sum(Count k, double mu, const Nuisance& nuisance);
std::optional<double> membership_margin_by_sum(Count a, Count c, double mu, const Nuisance& nuisance,
                                               const Level& level);

}  // namespace fc::nuisance
