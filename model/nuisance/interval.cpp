#include "model/nuisance/model.hpp"
#include "model/poisson/ends.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fc {

namespace {

std::string text(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

void refuse(const std::string& what, double value, const std::string& why) {
    throw std::domain_error(what + " " + text(value) + " " + why);
}

// The sideband replaces b and b_sigma; its background's mean (m + 1) /
// tau is bounded as b is, and so are the counts its law reaches.
void check_sideband(const Nuisance& u) {
    if (!(u.tau > 0 && std::isfinite(u.tau))) refuse("tau", u.tau, "is not a finite number above 0");
    if (u.sideband < 0 || u.sideband > nuisance_largest_sideband)
        throw std::domain_error("b_sideband " + std::to_string(u.sideband) + " outside 0 to 1e4");
    if (u.b != 0) refuse("b", u.b, "given with a sideband, which measures the background: give one or the other");
    if (u.b_sigma != 0)
        refuse("b_sigma", u.b_sigma, "given with a sideband, which measures the background: give one or the other");
    if (!((static_cast<double>(u.sideband) + 1) / u.tau <= nuisance_largest_background))
        refuse("tau", u.tau, "leaves the background's mean (b_sideband + 1) / tau above 1e4");
}

}  // namespace

// The known-background model answers its own, larger domain; the bounds
// here are those within which q keeps its 1e-12.
void check_nuisance(const Nuisance& u, const Level& level) {
    if (!(level.cl > 0 && level.cl < 1)) refuse("cl", level.cl, "outside (0, 1)");
    if (!(u.b_sigma >= 0 && std::isfinite(u.b_sigma))) refuse("b_sigma", u.b_sigma, "is not a finite number >= 0");
    if (!(u.eff_sigma >= 0 && std::isfinite(u.eff_sigma))) refuse("eff_sigma", u.eff_sigma, "is not a finite number >= 0");
    if (!(u.eff >= nuisance_smallest_efficiency && u.eff <= nuisance_largest_efficiency))
        refuse("eff", u.eff, "outside 1e-6 to 1e6");
    if (has_sideband(u)) check_sideband(u);
    if (has_sideband(u) && u.fix_uncertain)
        throw std::domain_error("fix: the largest upper end over backgrounds from b to b + 1 has no counterpart "
                                "for a background measured in a sideband");
    if (!nuisance::uncertain(u)) {
        poisson::check_background_and_level(u.b, level);
        return;
    }
    if (!(u.b >= 0 && u.b <= nuisance_largest_background)) refuse("b", u.b, "outside 0 to 1e4 (with an uncertainty)");
    // 10 b as the user writes it, whose product may round below
    const double largest = nuisance_largest_relative_sigma * (1 + 1e-12);
    // bounded in absolute terms where b is small: b = 0.01 +- 0.5 lies
    // between b = 0 +- 0.5 and 0.05 +- 0.5, both answered
    if (u.b > 0 && u.b_sigma > largest * std::max(u.b, 1.0))
        refuse("b_sigma", u.b_sigma, u.b >= 1 ? "above 10 b" : "above 10 (10 max(b, 1))");
    if (u.eff_sigma > largest * u.eff) refuse("eff_sigma", u.eff_sigma, "above 10 eff");
    if (u.pdf == NuisancePdf::lognormal && u.b == 0 && u.b_sigma > 0)
        refuse("b_sigma", u.b_sigma, "needs b > 0: a log-normal background cannot have mean 0");
}

// Two log-normal terms at counts past those summed would take minutes an
// interval (and some end refused all the same): refused before any work.
static void check_lognormal_pair(std::int64_t n0, const Nuisance& u) {
    if (u.pdf != NuisancePdf::lognormal || u.b_sigma == 0 || u.eff_sigma == 0 || has_sideband(u)) return;
    const auto largest = static_cast<double>(nuisance::largest_lognormal_count_summed);
    if (static_cast<double>(n0) > largest || u.b > largest)
        throw std::domain_error("n0 " + std::to_string(n0) + " over b " + text(u.b) +
                                ": a log-normal background and efficiency together are computed up to 4000 "
                                "counts (past them one interval takes minutes); --nuisance gauss answers here");
}

bool upper_ends_fixed(const Nuisance& nuisance, UpperEnd upper) {
    return upper == UpperEnd::fixed && (!nuisance::uncertain(nuisance) || nuisance.fix_uncertain);
}

Interval poisson_interval(std::int64_t n0, const Nuisance& nuisance, const Level& level, UpperEnd upper,
                          const BetweenSteps& between) {
    check_nuisance(nuisance, level);
    if (!nuisance::uncertain(nuisance)) {
        // the mean eff mu is known-background's mu
        const Interval s = poisson_interval(n0, nuisance.b, level, upper);
        return {s.lower / nuisance.eff, s.upper / nuisance.eff};
    }
    if (n0 < 0 || n0 > nuisance_largest_count)
        throw std::domain_error("n0 " + std::to_string(n0) + " outside 0 to 1e4 (with an uncertainty)");
    check_lognormal_pair(n0, nuisance);
    const Nuisance unit = nuisance::in_signal_counts(nuisance);
    Interval s = nuisance::uncertain_interval(n0, unit, level, between);
    if (upper_ends_fixed(nuisance, upper)) s.upper = nuisance::uncertain_fixed_upper_end(n0, unit, level, between);
    return {s.lower / nuisance.eff, s.upper / nuisance.eff};
}

}  // namespace fc
