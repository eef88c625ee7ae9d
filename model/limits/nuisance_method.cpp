#include "model/limits/limit_outcomes.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "model/nuisance/background_counts.hpp"

#include <stdexcept>
#include <vector>

namespace fc {

namespace {

bool uncertain(const Nuisance& nuisance) {
    return nuisance.b_sigma > 0 || nuisance.eff_sigma > 0 || has_sideband(nuisance);
}

// Roe and Woodroofe condition a known background's count on the count
// seen; no published form carries that over to an uncertain estimate.
void check_method(Method method, const Nuisance& nuisance) {
    if (method == Method::rw && uncertain(nuisance))
        throw std::domain_error("Roe-Woodroofe's conditioning has no published form with an uncertain background "
                                "or efficiency: rw takes b_sigma and eff_sigma 0");
}

Interval scaled(Interval interval, double eff) { return {interval.lower / eff, interval.upper / eff}; }

ExpectedLimits scaled(ExpectedLimits e, double eff) {
    for (double* x : {&e.mean, &e.minus2, &e.minus1, &e.median, &e.plus1, &e.plus2}) *x /= eff;
    return e;
}

}  // namespace

void check_method_estimates(Method method, const Nuisance& nuisance) {
    check_method(method, nuisance);
    if (method == Method::bayes && uncertain(nuisance)) limits::check_posterior(nuisance);
}

Interval method_interval(Method method, std::int64_t n0, const Nuisance& nuisance, const Level& level, UpperEnd upper) {
    check_method(method, nuisance);
    switch (method) {
        case Method::fc: return poisson_interval(n0, nuisance, level, upper);
        case Method::rw:
            check_nuisance(nuisance, level);
            return scaled(method_interval(method, n0, nuisance.b, level, upper), nuisance.eff);
        case Method::cls: return {0.0, cls_upper_limit(n0, nuisance, level)};
        case Method::bayes: return {0.0, bayes_flat_upper_limit(n0, nuisance, level)};
    }
    throw std::invalid_argument("unknown method");
}

// A known efficiency scales the known background's; otherwise each count
// the background reaches is answered in the order of the sensitivity's
// sum, so that Feldman-Cousins's mean is that sum. A method that refuses
// the first count refuses before the rest are computed.
ExpectedLimits poisson_expected(const Nuisance& nuisance, const Level& level, Method method, UpperEnd upper,
                                const BetweenSteps& between) {
    check_nuisance(nuisance, level);
    check_method(method, nuisance);
    if (!uncertain(nuisance)) return scaled(poisson_expected(nuisance.b, level, method, upper, between), nuisance.eff);
    // Feldman-Cousins's limits are summed in signal counts and divided by
    // eff once, as the sensitivity sums them, so that its mean is that sum.
    const bool in_counts = method == Method::fc;
    const Nuisance asked = in_counts ? nuisance::in_signal_counts(nuisance) : nuisance;
    std::vector<limits::Outcome> list;
    for (const nuisance::CountChance& c : nuisance::background_counts(nuisance)) {
        if (between) between();
        list.push_back({method_interval(method, c.n, asked, level, upper).upper, c.probability});
    }
    const ExpectedLimits expected = limits::expected_of(list);
    return in_counts ? scaled(expected, nuisance.eff) : expected;
}

}  // namespace fc
