#include "model/limits/count_domain.hpp"
#include "model/limits/limit_outcomes.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "model/limits/nuisance_tail.hpp"
#include "model/limits/upper_limit_ends.hpp"
#include "model/numeric/falling_root.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// Both limits solve one equation: the nuisance-integrated tail
// E[P(N <= n0 | eff' mu + b')] falls to (1 - cl) of its value at mu = 0.
// For CLs that is the hybrid ratio itself. For the flat prior the
// posterior's upper tail past mu is E[Q(n0 + 1, b' + eff' mu) / eff'] over
// E[Q(n0 + 1, b') / eff'] (the integral of P(n0 | b' + eff' mu) over mu),
// and for a log-normal eff' the weight 1/eff' is a log-normal again, ln
// eff' moved down by its variance s^2: the same equation with the
// efficiency eff e^-s^2 of the same relative spread. A known efficiency
// divides out, which makes the two limits equal.

namespace fc {

namespace {

using limits::Count;

bool uncertain(const Nuisance& nuisance) {
    return nuisance.b_sigma > 0 || nuisance.eff_sigma > 0 || has_sideband(nuisance);
}

void check_count(std::int64_t n0, const Nuisance& nuisance, const Level& level) {
    check_nuisance(nuisance, level);
    if (!uncertain(nuisance)) return limits::check_count_domain(n0, nuisance.b, level);
    if (n0 < 0 || n0 > nuisance_largest_count)
        throw std::domain_error("n0 " + std::to_string(n0) + " outside 0 to 1e4 (with an uncertainty)");
}

// The mu at which the integrated tail has fallen to 1 - cl of its value
// at 0. Its log falls at the rate E[eff' P(n0)] / E[P(N <= n0)], at most
// E[eff'] (eff' and the tail vary oppositely), which is below eff +
// eff_sigma for either pdf: the root lies beyond -ln(1 - cl) over that.
double integrated_tail_limit(Count n0, const Nuisance& nuisance, const Level& level) {
    const double log_alpha = limits::log_alpha(level);
    const double at_zero = limits::log_nuisance_count_at_most(n0, 0.0, nuisance);
    const auto excess = [&](double mu) {
        return limits::log_nuisance_count_at_most(n0, mu, nuisance) - at_zero - log_alpha;
    };
    const double from = -log_alpha / (nuisance.eff + nuisance.eff_sigma);
    const double b_reach = has_sideband(nuisance) ? 2 * (static_cast<double>(nuisance.sideband) + 1) / nuisance.tau
                                                  : nuisance.b + nuisance.b_sigma;
    const double step = std::max(1.0, std::sqrt(static_cast<double>(n0) + b_reach)) / nuisance.eff;
    return falling_root(excess, from, step);
}

// The efficiency that the posterior's weight 1/eff' leaves.
Nuisance posterior_weighted(Nuisance nuisance) {
    if (nuisance.eff_sigma == 0) return nuisance;
    const double relative = nuisance.eff_sigma / nuisance.eff;
    const double shrink = 1 / (1 + relative * relative);  // e^-s^2
    nuisance.eff *= shrink;
    nuisance.eff_sigma *= shrink;
    return nuisance;
}

}  // namespace

void limits::check_posterior(const Nuisance& nuisance) {
    if (nuisance.eff_sigma > 0 && nuisance.pdf == NuisancePdf::gauss)
        throw std::domain_error(
            "the flat-prior posterior has no normalisation with a truncated Gaussian efficiency: its density at "
            "eff' = 0 leaves the posterior falling like 1/mu; a log-normal efficiency (lognormal) answers");
}

double cls_upper_limit(std::int64_t n0, const Nuisance& nuisance, const Level& level) {
    check_count(n0, nuisance, level);
    if (!uncertain(nuisance)) return limits::cls_upper(n0, nuisance.b, level) / nuisance.eff;
    return integrated_tail_limit(n0, nuisance, level);
}

double bayes_flat_upper_limit(std::int64_t n0, const Nuisance& nuisance, const Level& level) {
    check_count(n0, nuisance, level);
    if (!uncertain(nuisance)) return limits::bayes_flat_upper(n0, nuisance.b, level) / nuisance.eff;
    limits::check_posterior(nuisance);
    return integrated_tail_limit(n0, posterior_weighted(nuisance), level);
}

}  // namespace fc
