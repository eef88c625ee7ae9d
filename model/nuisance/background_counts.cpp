/*
 * Lists each count a background-only experiment can see with its probability q(n | 0), walking up
 * from zero and refusing with std::domain_error when the spread reaches past the model's largest
 * count.
 */
#include "model/nuisance/background_counts.hpp"
#include "model/nuisance/sideband.hpp"

#include <stdexcept>

namespace fc::nuisance {

namespace {

[[noreturn]] void past_the_counts() {
    throw std::domain_error("the background's spread reaches counts past 1e4, where no interval is computed");
}

}  // namespace

std::vector<CountChance> background_counts(const Nuisance& nuisance) {
    // refused before the thousands of counts below the bound are listed
    if (count_at_most(nuisance_largest_count, 0.0, nuisance) < 1 - 1e-12) past_the_counts();
    std::vector<CountChance> counts;
    double held = 0;
    // Five spreads plus ten above the background's mean, taken from the sideband where there is
    // one.
    const double reach = has_sideband(nuisance)
                             ? sideband_background_mean(nuisance) + 5 * sideband_count_spread(nuisance) + 10
                             : nuisance.b + 5 * nuisance.b_sigma + 10;
    for (Count n = 0;; ++n) {
        if (n > nuisance_largest_count) past_the_counts();
        const double q = nuisance_probability(n, 0.0, nuisance);
        held += q;
        if (q > 0) counts.push_back({n, q});
        // The reach keeps a small q on the rising side below the mode from ending the list early.
        if (held > 1 - 1e-12 || (static_cast<double>(n) > reach && q < 1e-17)) break;
    }
    return counts;
}

}  // namespace fc::nuisance
