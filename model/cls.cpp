#include "model/cls.hpp"

#include "model/count_domain.hpp"
#include "model/count_tail_log.hpp"
#include "model/falling_root.hpp"
#include "model/short_integral.hpp"
#include "model/upper_limit_ends.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The tails are summed as Poisson probabilities (the Bayesian limit, equal
// to this one, solves the same equation through the incomplete gamma
// function's inverse instead, so the two check each other). ln CLs falls
// with mu at the rate P(n0 | s) / P(N <= n0 | s), which lies in (0, 1] and
// grows with s: the limit is at least -ln(1 - cl), where the search starts.

namespace fc {

namespace {

using limits::Count;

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

double log_count_at_most(Count n0, double s) {
    if (limits::far_above(n0, s)) return limits::log_poisson_probability(n0, s) + log_tail_over_top_term(n0, s);
    return limits::log_count_at_most_near(n0, s);
}

// The rate at which ln P(N <= n0 | s) falls.
double falling_rate(Count n0, double s) {
    return std::exp(limits::log_poisson_probability(n0, s) - log_count_at_most(n0, s));
}

// Far above n0 at b already, the tails' ratio is taken as differences of
// the half deviance, which keep a signal far smaller than b exact; a
// short signal nearer n0, as the integral of the rate it falls at.
double log_cls(Count n0, double b, double mu) {
    if (limits::far_above(n0, b)) {
        const double rise = n0 == 0 ? 0.0 : static_cast<double>(n0) * std::log1p(mu / b);
        return -mu + rise + log_tail_over_top_term(n0, b + mu) - log_tail_over_top_term(n0, b);
    }
    if (limits::short_beside(mu, b))
        return -mu * limits::mean_over([&](double s) { return falling_rate(n0, s); }, b, mu);
    return log_count_at_most(n0, b + mu) - limits::log_count_at_most_near(n0, b);
}

}  // namespace

double limits::cls_upper(Count n0, double b, const Level& level) {
    const double log_alpha = limits::log_alpha(level);
    const auto excess = [&](double mu) { return log_cls(n0, b, mu) - log_alpha; };
    const double step = std::max(1.0, std::sqrt(static_cast<double>(n0) + b));
    return falling_root(excess, -log_alpha, step);
}

double cls_upper_limit(std::int64_t n0, double b, const Level& level) {
    limits::check_count_domain(n0, b, level);
    return limits::cls_upper(n0, b, level);
}

}  // namespace fc
