#include "model/nuisance_law.hpp"
#include "model/nuisance_model.hpp"

#include <boost/math/distributions/poisson.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The coverage at a true mu when the experiment's efficiency estimate is
// drawn from its pdf around the true efficiency (the background known):
//   C(mu) = sum_n P(n | eff mu + b) P(x in X_n), X_n = {x : mu in I(n; x)},
// I(n; x) the interval an experiment with estimate x reports. An interval
// shrinks as the estimate grows (the mean eff mu is what the count
// measures), so X_n runs from where the lower end passes mu to where the
// upper end does: two roots in x, each end a full interval, and the
// probability between them from the estimate's distribution function.
// An integral over the estimates, not toys.

namespace fc {

namespace {

// P(estimate <= x) for the efficiency's pdf about its true value.
double estimate_cdf(double x, const Nuisance& truth) {
    const double e = truth.eff, s = truth.eff_sigma;
    if (x <= 0) return 0.0;
    if (truth.pdf == NuisancePdf::lognormal) {
        const double v = std::log1p((s / e) * (s / e));
        const double z = (std::log(x) - (std::log(e) - 0.5 * v)) / std::sqrt(v);
        return std::exp(nuisance::log_upper_normal_tail(-z));
    }
    // truncated at 0: (Phi((x - e) / s) - Phi(-e / s)) / Phi(e / s)
    const double log_z = nuisance::log_upper_normal_tail(-e / s);
    return std::exp(nuisance::log_normal_between(-e / s, (x - e) / s, x / s) - log_z);
}

Nuisance reported_with(double x, const Nuisance& truth) {
    Nuisance reported = truth;
    reported.eff = x;
    return reported;
}

// Where an end, decreasing in the estimate x, passes mu within [lo, hi]:
// for the lower end the least x whose end is at most mu, for the upper
// end the greatest x whose end is at least mu (hi, or lo, when mu lies
// beyond the end's range there; an end equal to mu holds it). Searched
// down from hi, doubling the step up to half the estimate, so that the
// small estimates, whose
// intervals are long and slow (or, for a spread several times the
// estimate, beyond the model's reach), are met only where the crossing
// lies among them.
enum class Side { lower, upper };

template <class End>
double crossing(End end, Side side, double mu, double lo, double hi) {
    // past the crossing, going down: the lower end above mu, the upper at or above it
    const auto past = [&](double at) { return side == Side::lower ? at > 0 : at >= 0; };
    const double at_hi = end(hi) - mu;
    if (past(at_hi)) return hi;
    double above = hi, at_above = at_hi;
    for (double step = (hi - lo) / 64;; step *= 2) {
        const double x = std::max({lo, 0.5 * above, above - step});
        const double at_x = end(x) - mu;
        if (past(at_x)) {
            // to 1e-7 in the estimate: its pdf is near 2, so 1e-7 of coverage at most
            boost::math::tools::eps_tolerance<double> tolerance(24);
            std::uintmax_t iterations = 100;
            const auto f = [&](double y) { return end(y) - mu; };
            const auto r = boost::math::tools::toms748_solve(f, x, above, at_x, at_above, tolerance, iterations);
            return 0.5 * (r.first + r.second);
        }
        if (x == lo) return lo;
        above = x;
        at_above = at_x;
    }
}

}  // namespace

double poisson_coverage(double mu, const Nuisance& truth, const Level& level) {
    check_nuisance(truth, level);
    if (!(truth.eff_sigma > 0 && truth.b_sigma == 0))
        throw std::domain_error("coverage under the nuisance is computed for an uncertain efficiency with the background known");
    if (!(mu >= 0 && mu <= 1e4)) throw std::domain_error("mu outside 0 to 1e4");
    // Estimates 4.5 standard deviations below the truth are left out:
    // they hold less than 4e-6 (their intervals, for an estimate near
    // zero, are long and slow to compute); the far side holds less than
    // 1e-18 beyond 9.
    const double lo = std::max(truth.eff - 4.5 * truth.eff_sigma, truth.eff_sigma / 10 * (1 + 1e-9));
    const double hi = truth.pdf == NuisancePdf::lognormal ? truth.eff * std::exp(9 * std::sqrt(std::log1p(std::pow(truth.eff_sigma / truth.eff, 2))))
                                                          : truth.eff + 9 * truth.eff_sigma;
    const double mean = truth.eff * mu + truth.b;
    const boost::math::poisson_distribution<double> counts(std::max(mean, 1e-300));
    const double reach = 8 * std::sqrt(mean) + 12;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(mean + reach));
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const double p = mean > 0 ? boost::math::pdf(counts, static_cast<double>(n)) : (n == 0 ? 1.0 : 0.0);
        if (p < 1e-12) continue;
        const auto lower = [&](double x) { return nuisance::uncertain_lower_end(n, reported_with(x, truth), level); };
        const auto upper = [&](double x) { return nuisance::uncertain_upper_end(n, reported_with(x, truth), level); };
        const double from = crossing(lower, Side::lower, mu, lo, hi), to = crossing(upper, Side::upper, mu, lo, hi);
        if (to > from) sum += p * (estimate_cdf(to, truth) - estimate_cdf(from, truth));
    }
    return sum;
}

}  // namespace fc
