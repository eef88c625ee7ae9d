/*
 * Averages the upper end over the background count's distribution, working in signal counts, and
 * divides by the efficiency to give it in mu.
 */
#include "model/nuisance/background_counts.hpp"
#include "model/nuisance/model.hpp"

namespace fc {

double poisson_sensitivity(const Nuisance& nuisance, const Level& level, UpperEnd upper, const BetweenSteps& between) {
    check_nuisance(nuisance, level);
    // A certain nuisance reduces to the known-background sensitivity scaled by the efficiency.
    if (!nuisance::uncertain(nuisance)) return poisson_sensitivity(nuisance.b, level, upper) / nuisance.eff;
    const Nuisance unit = nuisance::in_signal_counts(nuisance);
    double sum = 0;
    for (const nuisance::CountChance& c : nuisance::background_counts(nuisance)) {
        // between runs once for each background count, as well as inside the upper-end searches.
        if (between) between();
        sum += c.probability * (upper_ends_fixed(nuisance, upper)
                                    ? nuisance::uncertain_fixed_upper_end(c.n, unit, level, between)
                                    : nuisance::uncertain_upper_end(c.n, unit, level, between));
    }
    return sum / nuisance.eff;
}

}  // namespace fc
