#include "model/limits/bayes_flat.hpp"

#include "model/limits/count_domain.hpp"
#include "model/limits/count_tail_log.hpp"
#include "model/numeric/falling_root.hpp"
#include "model/numeric/short_integral.hpp"
#include "model/limits/upper_limit_ends.hpp"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The posterior of s = mu + b is the Gamma(n0 + 1) density cut at s = b,
// so its upper tail past s is Q(n0 + 1, s) / Q(n0 + 1, b). Where Q(n0 + 1,
// b) is a double, the limit is its inverse at (1 - cl) Q(n0 + 1, b),
// polished by one Newton step in mu so that the subtraction of b costs no
// digits. Far above n0 that Q underflows, and its ratio is taken from the
// incomplete gamma function's continued fraction instead.

namespace fc {

namespace {

using limits::Count;

// In double precision throughout: the default's long double costs several
// times as much at large counts, and the Newton step restores the digits.
using in_double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// Gamma(a, x) / (e^-x x^a) by Legendre's continued fraction (modified
// Lentz), which converges in a few steps far above a.
double log_upper_gamma_over_prefix(double a, double x) {
    constexpr double tiny = 1e-300;
    double den = x + 1 - a, c = 1 / tiny, d = 1 / den, h = d;
    for (int i = 1; i < 10'000'000; ++i) {
        const double an = -i * (i - a);
        den += 2;
        d = an * d + den;
        if (std::fabs(d) < tiny) d = tiny;
        c = den + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-16) return std::log(h);
    }
    throw std::runtime_error("incomplete gamma continued fraction did not converge");
}

double far_limit(Count n0, double b, const Level& level) {
    const double a = static_cast<double>(n0) + 1;
    const double log_alpha = limits::log_alpha(level);
    const double at_b = log_upper_gamma_over_prefix(a, b);
    const auto excess = [&](double mu) {
        return -mu + a * std::log1p(mu / b) + log_upper_gamma_over_prefix(a, b + mu) - at_b - log_alpha;
    };
    return falling_root(excess, -log_alpha, std::max(1.0, std::sqrt(b)));
}

// For a signal far smaller than b the posterior's mass past b is solved
// as an integral over mu, whose digits b + mu would round away: Newton's
// steps from the inverse's answer, the slope being the density itself.
double short_limit(Count n0, double b, const Level& level, double q_b, double mu) {
    const double a = static_cast<double>(n0) + 1;
    const auto density = [&](double s) { return boost::math::gamma_p_derivative(a, s, in_double()); };
    for (int step = 0; step < 4; ++step) {
        const double slope = density(b + mu);
        if (!(slope > 0)) break;
        mu -= (mu * mean_over(density, b, mu) - level.cl * q_b) / slope;
    }
    return std::max(0.0, mu);
}

// The target is kept on the smaller side of the posterior's tail.
double near_limit(Count n0, double b, const Level& level) {
    const double a = static_cast<double>(n0) + 1;
    // each tail from its smaller side (the lower one's incomplete gamma
    // overflows on its way for large a and b near 0)
    const bool below = b < a;
    const double p_b = below ? poisson::count_at_least(n0 + 1, b) : 1 - poisson::count_at_most(n0, b);
    const double q_b = below ? 1 - p_b : poisson::count_at_most(n0, b);
    const double q_target = level.alpha * q_b;
    const bool upper_side = q_target < 0.5;
    const double s = upper_side ? boost::math::gamma_q_inv(a, q_target, in_double())
                                : boost::math::gamma_p_inv(a, p_b + level.cl * q_b, in_double());
    // the inverse may round a signal below b's last place to none
    if (s <= b || short_beside(s - b, b)) return short_limit(n0, b, level, q_b, std::max(0.0, s - b));
    const double density = boost::math::gamma_p_derivative(a, s, in_double());
    const double miss = upper_side ? boost::math::gamma_q(a, s, in_double()) - q_target
                                   : (p_b + level.cl * q_b) - boost::math::gamma_p(a, s, in_double());
    const double step = density > 0 ? miss / density : 0.0;
    return std::max(0.0, (s - b) + step);
}

}  // namespace

double limits::bayes_flat_upper(Count n0, double b, const Level& level) {
    return far_above(n0, b) ? far_limit(n0, b, level) : near_limit(n0, b, level);
}

double bayes_flat_upper_limit(std::int64_t n0, double b, const Level& level) {
    limits::check_count_domain(n0, b, level);
    return limits::bayes_flat_upper(n0, b, level);
}

}  // namespace fc
