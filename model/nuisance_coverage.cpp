#include "model/nuisance_law.hpp"
#include "model/nuisance_model.hpp"

#include <boost/math/distributions/poisson.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <cmath>
#include <map>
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
    return std::exp(nuisance::log_normal_between(-e / s, x / s) - log_z);
}

struct Ends {
    double lower, upper;
};

Ends ends_at(std::int64_t n, double x, const Nuisance& truth, const Level& level) {
    Nuisance reported = truth;
    reported.eff = x;
    const Interval i = nuisance::uncertain_interval(n, reported, level);
    return {i.lower, i.upper};
}

// The estimate at which end(x) = mu, end decreasing in x, within
// [lo, hi]; lo or hi when mu lies beyond end's range there.
template <class End>
double crossing(End end, double mu, double lo, double hi) {
    const double at_lo = end(lo) - mu, at_hi = end(hi) - mu;
    if (at_lo <= 0) return lo;
    if (at_hi >= 0) return hi;
    // to 1e-7 in the estimate: its pdf is near 2, so 1e-7 of coverage at most
    boost::math::tools::eps_tolerance<double> tolerance(24);
    std::uintmax_t iterations = 100;
    const auto f = [&](double x) { return end(x) - mu; };
    const auto r = boost::math::tools::toms748_solve(f, lo, hi, at_lo, at_hi, tolerance, iterations);
    return 0.5 * (r.first + r.second);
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
        std::map<double, Ends> known;  // both roots meet the same estimates at lo and hi
        const auto ends = [&](double x) {
            const auto found = known.find(x);
            return found != known.end() ? found->second : known.emplace(x, ends_at(n, x, truth, level)).first->second;
        };
        const auto lower = [&](double x) { return ends(x).lower; };
        const auto upper = [&](double x) { return ends(x).upper; };
        const double from = crossing(lower, mu, lo, hi), to = crossing(upper, mu, lo, hi);
        if (to > from) sum += p * (estimate_cdf(to, truth) - estimate_cdf(from, truth));
    }
    return sum;
}

}  // namespace fc
