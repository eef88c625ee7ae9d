/*
 * Gives the probability of a count, its lower tail and the acceptance margin when the count's mean
 * is uncertain. Each entry tries, in order, the sideband's sums, then the exact count sums (which
 * yield nothing where they do not apply), and otherwise integrates the Poisson quantity over
 * MeanLaw's law of the mean. Probabilities are carried as logarithms, with ln n! split into n ln n
 * - n and a small excess.
 */
#include "model/nuisance/count_sum.hpp"
#include "model/nuisance/law.hpp"
#include "model/nuisance/model.hpp"
#include "model/nuisance/sideband.hpp"
#include "model/poisson/ratio.hpp"

#include <cmath>

namespace fc::nuisance {

namespace {

// ln n! - (n ln n - n): Stirling's series from n = 20, where its sixth
// term is below 1e-15; lgamma below, where nothing large cancels.
double log_factorial_excess(Count n) {
    // ln 0! is 0 and n ln n - n tends to 0 there, so the excess is 0 and log(0) is never taken.
    if (n == 0) return 0.0;
    const double x = static_cast<double>(n);
    if (n < 20) return std::lgamma(x + 1) - (x * std::log(x) - x);
    const double r = 1 / (x * x);
    const double series = (1.0 / 12 - r * (1.0 / 360 - r * (1.0 / 1260 - r * (1.0 / 1680 - r / 1188)))) / x;
    // For n = 20, 0.5 ln(40 pi) = 2.4166 plus 1/240 gives 2.4206, which is ln 20! - (20 ln 20 -
    // 20).
    return 0.5 * std::log(2 * M_PI * x) + series;
}

// Tails below this part of the level's smaller side cannot move a margin
// off its rounding.
double negligible_tail(const Level& level) { return 1e-17 * std::min(level.cl, level.alpha); }

}  // namespace

double log_poisson(Count n, double lambda) {
    return -poisson::half_deviance(static_cast<double>(n), lambda) - log_factorial_excess(n);
}

// The sum where it is taken, quadrature elsewhere.
double log_probability(Count n, double mu, const Nuisance& nuisance) {
    if (has_sideband(nuisance)) return sideband_log_probability(n, mu, nuisance);
    if (const auto summed = log_probability_by_sum(n, mu, nuisance)) return *summed;
    const MeanLaw law(nuisance, mu);
    // The excess depends on n alone, so it is taken once rather than at each quadrature node.
    const double excess = log_factorial_excess(n);
    const double k = static_cast<double>(n);
    const auto log_h = [&](double lambda) { return -poisson::half_deviance(k, lambda) - excess; };
    // k is passed as the mark where the integrand, a Poisson term in lambda, peaks.
    return law.log_expectation(log_h, k);
}

double log_probability_ratio(Count n, Count m, double mu, const Nuisance& nuisance) {
    // Both logarithms come from one pass of the sums where they apply; otherwise each is evaluated
    // on its own.
    if (const auto both = log_probabilities_by_sum(n, m, mu, nuisance)) return both->first - both->second;
    return log_probability(n, mu, nuisance) - log_probability(m, mu, nuisance);
}

double membership_margin(Count a, Count c, double mu, const Nuisance& nuisance, const Level& level) {
    if (has_sideband(nuisance)) return sideband_margin(a, c, mu, nuisance, level);
    if (const auto summed = membership_margin_by_sum(a, c, mu, nuisance, level)) return *summed;
    const MeanLaw law(nuisance, mu);
    const double negligible = negligible_tail(level);
    const std::vector<double> marks{static_cast<double>(a), static_cast<double>(c)};
    // With cl >= 0.5, alpha is the small side, so the two outside tails are summed and alpha
    // subtracted, keeping its digits; tail sums below the negligible size are cut.
    if (level.cl >= 0.5) {
        const auto outside = [&](double lambda) {
            return poisson::count_at_most(a, lambda, negligible) + poisson::count_at_least(c, lambda, negligible);
        };
        return law.expectation(outside, marks) - level.alpha;
    }
    // P(a < N < c): for a = 2 and c = 6 this is P(N <= 5) - P(N <= 2), the counts 3 to 5.
    const auto between = [&](double lambda) {
        return poisson::count_at_most(c - 1, lambda) - poisson::count_at_most(a, lambda);
    };
    return level.cl - law.expectation(between, marks);
}

double count_at_most(Count k, double mu, const Nuisance& nuisance) {
    if (has_sideband(nuisance)) return sideband_count_at_most(k, mu, nuisance);
    if (const auto summed = count_at_most_by_sum(k, mu, nuisance)) return *summed;
    const MeanLaw law(nuisance, mu);
    const auto at_most = [&](double lambda) { return poisson::count_at_most(k, lambda); };
    return law.expectation(at_most, {static_cast<double>(k)});
}

}  // namespace fc::nuisance

namespace fc {

double nuisance_probability(std::int64_t n, double mu, const Nuisance& nuisance) {
    return std::exp(nuisance::log_probability(n, mu, nuisance));
}

}  // namespace fc
