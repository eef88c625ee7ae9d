#include "model/poisson/ratio.hpp"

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

// In double precision throughout: the default's long double costs
// several times as much, for digits no end needs.
using in_double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// By Chernoff a tail beyond k is at most exp(-D(k, s)); beyond this
// distance it is zero in double precision.
constexpr double vanishing_distance = 746;

bool tail_vanishes(double k, double s, double negligible) {
    const double distance = negligible > 0 ? std::min(-std::log(negligible), vanishing_distance) : vanishing_distance;
    return half_deviance(k, s) > distance;
}

// For x above 1000 and a below x + 50, Boost's incomplete gamma function
// sums an asymptotic series of some sqrt(x) terms: 60 us a call at 1e7.
// Near the mean its own uniform (Temme) expansion, which it takes there
// for smaller x, costs a few dozen operations. Boost keeps that expansion
// to within 4.5 standard deviations; measured against its long double
// functions it stays within 1e-12 (relative, on the smaller tail) out to
// 14 standard deviations from a = 1000 up. It gives the smaller tail:
// P(a, x) below the mean, Q(a, x) above it.
bool near_the_mean(double a, double x) {
    const double deviations = (x - a) * (x - a) / a;
    return (a > 200 && deviations < 20) || (a >= 1000 && deviations < 196);
}

double smaller_tail(double a, double x) {
    return boost::math::detail::igamma_temme_large(a, x, in_double(),
                                                   static_cast<const boost::integral_constant<int, 53>*>(nullptr));
}

}  // namespace

// P(N <= k | s) = Q(k + 1, s), P(N >= k | s) = P(k, s).
double count_at_most(Count k, double s, double negligible) {
    if (k < 0) return 0.0;
    const double a = static_cast<double>(k) + 1;
    if (a - 1 < s && tail_vanishes(a - 1, s, negligible)) return 0.0;
    // the rest lies below the least double: 1 exactly (where Boost's
    // incomplete gamma function overflows for a large a and a tiny s)
    if (s == 0 || (a > s && tail_vanishes(a, s, 0.0))) return 1.0;
    if (near_the_mean(a, s)) return s >= a ? smaller_tail(a, s) : 1 - smaller_tail(a, s);
    return boost::math::gamma_q(a, s, in_double());
}

double count_at_least(Count k, double s, double negligible) {
    if (k <= 0) return 1.0;
    const double a = static_cast<double>(k);
    if (a > s && tail_vanishes(a, s, negligible)) return 0.0;
    if (a - 1 < s && tail_vanishes(a - 1, s, 0.0)) return 1.0;
    if (near_the_mean(a, s)) return s < a ? smaller_tail(a, s) : 1 - smaller_tail(a, s);
    return boost::math::gamma_p(a, s, in_double());
}

// For k at or above b the best-fitting mean is k itself, and ln R is
// minus k's distance from s. Below b the best fit is mu = 0, and
// ln R = k ln(s / b) - mu.
// R(0) = exp(-mu) is written out: for a background below mu / 1.8e308
// (a subnormal one) mu / b overflows, and 0 * ln(inf) would be NaN.
double log_ratio(Count k, double mu, double b) {
    const double s = mu + b;
    if (static_cast<double>(k) >= b) return -half_deviance(static_cast<double>(k), s);
    if (k == 0) return 0.0 - mu;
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

// A tail below 1e-17 of the level's smaller side cannot move the margin
// off its rounding, and is not computed.
double membership_margin(Count a, Count c, double s, const Level& level) {
    const double negligible = 1e-17 * std::min(level.cl, level.alpha);
    const double at_most_a = count_at_most(a, s, negligible);
    if (level.cl >= 0.5) return at_most_a + count_at_least(c, s, negligible) - level.alpha;
    return level.cl - (count_at_most(c - 1, s) - at_most_a);
}

}  // namespace fc::poisson
