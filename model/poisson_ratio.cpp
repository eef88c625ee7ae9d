#include "model/poisson_ratio.hpp"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fc::poisson {

namespace {

// (1 + v) ln(1 + v) - v for v >= -1, by its series near v = 0 where the
// two terms would cancel.
double excess_of_log(double v) {
    if (std::fabs(v) < 0.01) {
        // v^2/2 - v^3/6 + v^4/12 - ... = sum (-1)^j v^j / (j (j - 1)), j >= 2
        double sum = 0, power = -v;
        for (int j = 2; j <= 10; ++j) {
            power *= -v;  // (-v)^j
            sum += power / (j * (j - 1.0));
        }
        return sum;
    }
    if (v == -1) return 1;
    return (1 + v) * std::log1p(v) - v;
}

// The mean of ln over [lo, hi] for 0 < lo < hi, less ln lo: the divided
// difference of k ln k - k, which is ln lo + excess_of_log(u) / u.
double mean_log_above(double lo, double hi) {
    const double u = (hi - lo) / lo;
    return excess_of_log(u) / u;
}

}  // namespace

// Far above s (or with s so small that k / s would overflow) the terms
// no longer cancel and are taken as they stand.
double half_deviance(double k, double s) {
    if (k == 0) return s;
    if (s == 0) return std::numeric_limits<double>::infinity();
    if (k > 2 * s) return k * (std::log(k) - std::log(s)) - (k - s);
    return s * excess_of_log((k - s) / s);
}

namespace {

// By Chernoff a tail beyond k is at most exp(-D(k, s)), and below this
// exp(-D) is zero in double precision.
constexpr double vanishing_distance = 746;

bool tail_vanishes(double k, double s) { return half_deviance(k, s) > vanishing_distance; }

}  // namespace

double count_at_most(Count k, double s) {
    if (k < 0) return 0.0;
    const double kd = static_cast<double>(k);
    if (kd < s && tail_vanishes(kd, s)) return 0.0;
    if (s == 0) return 1.0;
    return boost::math::gamma_q(kd + 1, s);
}

double count_at_least(Count k, double s) {
    if (k <= 0) return 1.0;
    const double kd = static_cast<double>(k);
    if (kd > s && tail_vanishes(kd, s)) return 0.0;
    return boost::math::gamma_p(kd, s);
}

// For k at or above b the best-fitting mean is k itself, and ln R is
// minus k's distance from s. Below b the best fit is mu = 0, and
// ln R = k ln(s / b) - mu.
double log_ratio(Count k, double mu, double b) {
    const double s = mu + b;
    if (static_cast<double>(k) >= b) return -half_deviance(static_cast<double>(k), s);
    return static_cast<double>(k) * std::log1p(mu / b) - mu;
}

// ln R(n) - ln R(n0) = (n - n0) ln s + terms free of mu, so the tie is
// ln s = (L(n) - L(n0)) / (n - n0) with L(k) = k ln M - M, M = max(k, b).
// Taken relative to b, L(k) - k ln b = D(k) - b with D the half deviance
// of k from b above b and zero below it; each case is written so that no
// large terms cancel.
double tie_mean(Count n0, Count n, double b) {
    const double lo = static_cast<double>(std::min(n0, n));
    const double hi = static_cast<double>(std::max(n0, n));
    if (b == 0) {
        // ln s is the mean of ln over [lo, hi]; from 0 it is ln hi - 1.
        if (lo == 0) return hi / std::exp(1.0);
        return lo * std::exp(mean_log_above(lo, hi));
    }
    if (hi <= b) return 0.0;
    double log_s_over_b;
    if (lo <= b)
        log_s_over_b = half_deviance(hi, b) / (hi - lo);
    else
        log_s_over_b = (lo > 2 * b ? std::log(lo) - std::log(b) : std::log1p((lo - b) / b)) + mean_log_above(lo, hi);
    // Near mu = 0 the digits are in expm1; far above b, s / b may not
    // fit in a double even where s does.
    if (log_s_over_b < 1) return b * std::expm1(log_s_over_b);
    return std::exp(std::log(b) + log_s_over_b) - b;
}

double membership_margin(Count a, Count c, double s, const Level& level) {
    const double at_most_a = count_at_most(a, s);
    if (level.cl >= 0.5) return at_most_a + count_at_least(c, s) - level.alpha;
    return level.cl - (count_at_most(c - 1, s) - at_most_a);
}

}  // namespace fc::poisson
