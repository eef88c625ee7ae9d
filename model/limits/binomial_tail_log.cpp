#include "model/limits/binomial_tail_log.hpp"

#include "model/limits/count_tail_log.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <cmath>
#include <limits>

namespace fc::limits {

namespace {

// In double precision: the default's long double costs several times as
// much at large counts, for digits no tie needs.
using in_double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// ln P(K = m) = -D(m, N p) - D(N - m, N q) plus the Stirling rests of
// N!, m! and (N - m)!: the half deviances keep their digits where the
// log-gamma functions of N and N - m, some 1.5e8 at N = 1e7, would
// cancel to 1e-8.
double log_top_term(Count m, Count N, double p, double q) {
    const double n = static_cast<double>(N), k = static_cast<double>(m);
    return -poisson::half_deviance(k, n * p) - poisson::half_deviance(n - k, n * q) + log_stirling_rest(N) -
           log_stirling_rest(m) - log_stirling_rest(N - m);
}

// Far below the mean the terms below m shrink faster than the ratio
// m q / ((N - m + 1) p) < 1 of the first two.
double log_far_below(Count m, Count N, double p, double q) {
    double term = 1, sum = 1;
    for (Count i = m; i > 0 && term > 1e-17 * sum; --i) {
        term *= static_cast<double>(i) / static_cast<double>(N - i + 1) * (q / p);
        sum += term;
    }
    return log_top_term(m, N, p, q) + std::log(sum);
}

}  // namespace

// P(K <= m) = 1 - I_p(m + 1, N - m) = I_q(N - m, m + 1), from whichever of
// p and q is small enough to keep its digits as the incomplete beta
// function's argument.
double log_binomial_at_most(Count m, Count N, double p, double q) {
    if (m >= N || p == 0) return 0.0;
    if (m < 0 || q == 0) return -std::numeric_limits<double>::infinity();
    const double a = static_cast<double>(m) + 1, c = static_cast<double>(N - m);
    // at or above the mean the upper tail is the smaller one
    if (static_cast<double>(m) >= static_cast<double>(N) * p) {
        const double above = p < 0.5 ? boost::math::ibeta(a, c, p, in_double()) : boost::math::ibetac(c, a, q, in_double());
        if (above < 0.5) return std::log1p(-above);
    }
    const double at_most = p < 0.5 ? boost::math::ibetac(a, c, p, in_double()) : boost::math::ibeta(c, a, q, in_double());
    if (at_most > 1e-280) return std::log(at_most);
    return log_far_below(m, N, p, q);
}

}  // namespace fc::limits
