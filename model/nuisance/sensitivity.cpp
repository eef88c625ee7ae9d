#include "model/nuisance/model.hpp"

#include <cmath>
#include <stdexcept>

namespace fc {

namespace {

[[noreturn]] void past_the_counts() {
    throw std::domain_error("the background's spread reaches counts past 1e4, where no interval is computed");
}

}  // namespace

// The counts are summed from 0 until those left hold less than 1e-12 of
// the probability, or, past the background's reach, a count's own
// probability is below 1e-17: their upper ends grow no faster than the
// counts, so what is left cannot show in the average's digits.
double poisson_sensitivity(const Nuisance& nuisance, const Level& level, UpperEnd upper, const BetweenSteps& between) {
    check_nuisance(nuisance, level);
    if (!nuisance::uncertain(nuisance)) return poisson_sensitivity(nuisance.b, level, upper) / nuisance.eff;
    // refused before the thousands of intervals below the bound are summed
    if (nuisance::count_at_most(nuisance_largest_count, 0.0, nuisance) < 1 - 1e-12) past_the_counts();
    const Nuisance unit = nuisance::in_signal_counts(nuisance);
    double sum = 0, held = 0;
    const double reach = nuisance.b + 5 * nuisance.b_sigma + 10;
    for (nuisance::Count n = 0;; ++n) {
        if (n > nuisance_largest_count) past_the_counts();
        const double q = nuisance_probability(n, 0.0, nuisance);
        held += q;
        if (q > 0) {
            if (between) between();
            sum += q * nuisance::uncertain_interval(n, unit, level, between).upper;
        }
        if (held > 1 - 1e-12 || (static_cast<double>(n) > reach && q < 1e-17)) break;
    }
    return sum / nuisance.eff;
}

}  // namespace fc
