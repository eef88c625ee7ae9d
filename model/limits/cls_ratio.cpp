#include "model/limits/cls_ratio.hpp"

#include "model/numeric/short_integral.hpp"

#include <cmath>

// ln CLs falls with mu at the rate P(n0 | s) / P(N <= n0 | s), which lies
// in (0, 1] and grows with s.

namespace fc::limits {

namespace {

// P(N <= n0 | s) / P(n0 | s) = sum over j of n0! / ((n0 - j)! s^j): far
// above n0 its terms shrink faster than (n0 / s)^j.
double log_tail_over_top_term(Count n0, double s) {
    double term = 1, sum = 1;
    for (Count j = 0; j < n0 && term > 1e-17 * sum; ++j) {
        term *= static_cast<double>(n0 - j) / s;
        sum += term;
    }
    return std::log(sum);
}

}  // namespace

double log_count_at_most(Count n0, double s) {
    if (far_above(n0, s)) return log_poisson_probability(n0, s) + log_tail_over_top_term(n0, s);
    return log_count_at_most_near(n0, s);
}

namespace {

// The rate at which ln P(N <= n0 | s) falls.
double falling_rate(Count n0, double s) {
    return std::exp(log_poisson_probability(n0, s) - log_count_at_most(n0, s));
}

}  // namespace

// Far above n0 at b already, the tails' ratio is taken as differences of
// the half deviance, which keep a signal far smaller than b exact; a
// short signal nearer n0, as the integral of the rate it falls at.
double log_cls_ratio(Count n0, double b, double mu) {
    if (far_above(n0, b)) {
        const double rise = n0 == 0 ? 0.0 : static_cast<double>(n0) * std::log1p(mu / b);
        return -mu + rise + log_tail_over_top_term(n0, b + mu) - log_tail_over_top_term(n0, b);
    }
    if (short_beside(mu, b))
        return -mu * mean_over([&](double s) { return falling_rate(n0, s); }, b, mu);
    return log_count_at_most(n0, b + mu) - log_count_at_most_near(n0, b);
}

}  // namespace fc::limits
