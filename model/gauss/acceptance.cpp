#include "model/gauss/gauss.hpp"

#include "model/numeric/root.hpp"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace fc {

namespace {

// In double precision: the default's long double costs five times as
// much a tail, for digits no end needs.
const boost::math::normal_distribution<double, boost::math::policies::policy<boost::math::policies::promote_double<false>>>
    standard_normal;

double lower_tail(double z) { return boost::math::cdf(standard_normal, z); }
double upper_tail(double z) { return boost::math::cdf(boost::math::complement(standard_normal, z)); }

}  // namespace

// Written out for each side of zero, since for x far below zero the
// difference of the two squares would cancel.
double likelihood_ratio(double x, double mu) {
    if (x < 0) return std::exp(x * mu - 0.5 * mu * mu);
    return std::exp(-0.5 * (x - mu) * (x - mu));
}

// For x >= 0 the ratio is a Gaussian in x centred on mu, so the ends are
// symmetric about mu; for x < 0 it is exp(x mu - mu^2 / 2), which sets the
// lower end once the symmetric one would be negative.
double lower_end_matching(double mu, double x2) {
    if (mu == 0) return -std::numeric_limits<double>::infinity();
    if (x2 <= 2 * mu) return 2 * mu - x2;
    return x2 - x2 * x2 / (2 * mu);
}

double upper_end_matching(double mu, double x1) {
    if (x1 >= 0) return 2 * mu - x1;
    return mu + std::sqrt(mu * mu - 2 * mu * x1);
}

double outside_probability(double mu, double x1, double x2) {
    const double below = std::isinf(x1) ? 0.0 : lower_tail(x1 - mu);
    return below + upper_tail(x2 - mu);
}

namespace {

// The ends for an upper end mu + w, w in [mu, z], whose lower end lies at
// or below zero: x1 = (mu - w)(mu + w) / (2 mu), in an order that neither
// cancels near w = mu nor loses a subnormal mu's digits; where w / mu
// overflows, w^2 is far above the subnormals, and x1 is -infinity only
// where it lies beyond the largest double.
Acceptance ends_for_width(double mu, double w) {
    const double ratio = (mu + w) / (2 * mu);
    const double x1 = std::isfinite(ratio) ? (mu - w) * ratio : (mu - w) * (mu + w) / (2 * mu);
    return {x1, mu + w};
}

// A root of a monotone f, its bracket narrowed to a few ulps of its ends.
template <class F>
std::pair<double, double> narrow_bracket(F f, double lo, double hi, double f_lo, double f_hi) {
    std::uintmax_t iterations = max_iterations;
    const auto bracket = boost::math::tools::toms748_solve(
        f, lo, hi, f_lo, f_hi, boost::math::tools::eps_tolerance<double>(std::numeric_limits<double>::digits - 2),
        iterations);
    if (iterations >= max_iterations) throw std::runtime_error("root finding did not converge");
    return bracket;
}

// The w of an interval that leaves out alpha, solved to a few ulps of w
// itself: for a tiny mu, w is about sqrt(2 q mu), and x1 magnifies w's
// error by w / mu, so no absolute tolerance would do. What the interval
// leaves out falls as w grows; at w = mu (x1 = 0) it is 2 Q(mu) > alpha,
// since mu < z, and at w = z it is Phi(x1 - mu) + alpha / 2 <= alpha,
// since x1 - mu = -z - (z - mu)^2 / (2 mu) <= -z.
double width_leaving_out(double mu, const Level& level, double z) {
    const auto excess = [&](double w) {
        const Acceptance a = ends_for_width(mu, w);
        return outside_probability(mu, a.x1, a.x2) - level.alpha;
    };
    const double f_mu = excess(mu), f_z = excess(z);
    // Either end may round to the root's side only within rounding of it.
    if (!(f_mu > 0)) return mu;
    if (!(f_z < 0)) return z;
    // From a subnormal mu to z, bisecting w would take hundreds of steps
    // and its logarithm a few dozen; the logarithm's bracket, a few of its
    // ulps wide, is then narrowed in w.
    const auto log_excess = [&](double s) { return excess(std::clamp(std::exp(s), mu, z)); };
    const auto [s_lo, s_hi] = narrow_bracket(log_excess, std::log(mu), std::log(z), f_mu, f_z);
    const double lo = std::clamp(std::exp(s_lo), mu, z), hi = std::clamp(std::exp(s_hi), mu, z);
    const double f_lo = excess(lo), f_hi = excess(hi);
    if (!(f_lo > 0)) return lo;
    if (!(f_hi < 0)) return hi;
    const auto [w_lo, w_hi] = narrow_bracket(excess, lo, hi, f_lo, f_hi);
    return w_lo + 0.5 * (w_hi - w_lo);
}

}  // namespace

// From mu = z((1 + cl) / 2) on, the central interval lies wholly at
// x >= 0, where R is symmetric about mu, so it is the answer as it stands
// (and there is no root to bracket where mu + z rounds to mu). Below it,
// [0, 2 mu] holds less than cl, so the lower end lies below zero. At
// mu = 0 every x <= 0 has R = 1: from 50 % on the upper end alone leaves
// out alpha; below, those x alone hold more than cl, and the interval is
// the limit of small mu's, [-q, 0] with Phi(-q) = 0.5 - cl.
Acceptance acceptance_interval(double mu, const Level& level) {
    const double z = central_half_width(level);
    if (mu >= z) return {mu - z, mu + z};
    if (mu == 0 && level.cl < 0.5)
        return {boost::math::quantile(standard_normal, 0.5 - level.cl), 0.0};
    if (mu == 0)
        return {-std::numeric_limits<double>::infinity(),
                boost::math::quantile(boost::math::complement(standard_normal, level.alpha))};
    return ends_for_width(mu, width_leaving_out(mu, level, z));
}

}  // namespace fc
