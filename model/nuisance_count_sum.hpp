#pragma once

// ln q(n | mu) for Gaussian spreads as a finite sum, without quadrature.
// A Poisson count of lambda = eff' mu + b' is the sum of two independent
// counts, of means eff' mu and b', so
//   q(n | mu) = sum over k of E[P(k | eff' mu)] E[P(n - k | b')],
// and each factor has a closed-form recurrence in k. Internal to the
// model.

#include "model/nuisance_model.hpp"

#include <optional>

namespace fc::nuisance {

// ln q(n | mu) by the sum, or nothing where it is not taken: a log-normal
// pdf, a count past the size at which quadrature is the cheaper, or a
// spread whose recurrence would lose digits (see the source).
std::optional<double> log_probability_by_sum(Count n, double mu, const Nuisance& nuisance);

}  // namespace fc::nuisance
