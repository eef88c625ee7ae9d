#include "model/limits/count_tail_log.hpp"

#include <cmath>

namespace fc::limits {

// From n0 = 10 on, ln n0! loses to cancellation more than the five terms
// of the series leave out (below 1e-16 there).
double log_stirling_rest(Count n0) {
    const double n = static_cast<double>(n0);
    if (n0 < 10) return std::lgamma(n + 1) - (n0 == 0 ? 0.0 : n * std::log(n) - n);
    const double inv = 1 / n, inv2 = inv * inv;
    const double series = inv * (1.0 / 12 - inv2 * (1.0 / 360 - inv2 * (1.0 / 1260 - inv2 * (1.0 / 1680 - inv2 / 1188))));
    return 0.5 * std::log(2 * M_PI * n) + series;
}

double log_poisson_probability(Count n0, double s) {
    return -poisson::half_deviance(static_cast<double>(n0), s) - log_stirling_rest(n0);
}

bool far_above(Count n0, double s) {
    return s > static_cast<double>(n0) && poisson::half_deviance(static_cast<double>(n0), s) > 30;
}

// Below n0 + 1 the upper tail is the smaller one (and the lower tail's
// incomplete gamma overflows on its way for a mean near 0).
double log_count_at_most_near(Count n0, double s) {
    if (s < static_cast<double>(n0) + 1) return std::log1p(-poisson::count_at_least(n0 + 1, s));
    return std::log(poisson::count_at_most(n0, s));
}

}  // namespace fc::limits
