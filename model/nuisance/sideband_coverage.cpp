#include "model/nuisance/model.hpp"
#include "model/poisson/ratio.hpp"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

// The hybrid treatment integrates b' over the sideband's posterior as if
// it were a prior: the interval is not built to cover at every true b,
// and its coverage there is a property to compute, not one held by
// construction. Both counts are drawn, so the coverage at (mu, b) is
//   sum over m of P(m | tau b) sum over n of P(n | eff mu + b) [mu in I(n, m)].

namespace fc {

namespace {

using nuisance::Count;

// What each side of a count's law may leave out.
constexpr double negligible_side = 5e-10;

struct LikelyCounts {
    Count low, high;
};

// The counts of a Poisson of mean s but for tails of at most
// negligible_side on either side.
LikelyCounts likely_counts(double s) {
    Count low = static_cast<Count>(std::floor(s));
    while (low > 0 && poisson::count_at_most(low - 1, s) > negligible_side) --low;
    Count high = static_cast<Count>(std::ceil(s));
    while (poisson::count_at_least(high + 1, s) > negligible_side) ++high;
    return {low, high};
}

double poisson_probability(Count n, double s) {
    if (s <= 0) return n == 0 ? 1.0 : 0.0;
    return std::exp(nuisance::log_poisson(n, s));
}

}  // namespace

struct SidebandCoverage::Intervals {
    std::map<std::pair<Count, Count>, Interval> found;  // by (m, n)
};

SidebandCoverage::SidebandCoverage(const Nuisance& truth, const Level& level, BetweenSteps between)
    : truth_(truth), level_(level), between_(std::move(between)), intervals_(std::make_unique<Intervals>()) {
    truth_.sideband = 0;
    truth_.b = 0;
    check_nuisance(truth_, level_);
    if (!(truth.b >= 0 && truth.b <= nuisance_largest_background))
        throw std::domain_error("b " + std::to_string(truth.b) + " outside 0 to 1e4 (the true background)");
    if (truth.b_sigma != 0 || truth.eff_sigma != 0)
        throw std::domain_error("the coverage with a sideband is computed for a known efficiency: eff_sigma 0, "
                                "and no b_sigma");
    truth_.b = truth.b;
    if (likely_counts(truth_.tau * truth_.b).high > nuisance_largest_sideband)
        throw std::domain_error("the sideband's count tau b reaches past 1e4, where no interval is computed");
}

SidebandCoverage::~SidebandCoverage() = default;
SidebandCoverage::SidebandCoverage(SidebandCoverage&&) noexcept = default;

double SidebandCoverage::at(double mu) const {
    if (!(mu >= 0 && std::isfinite(mu))) throw std::domain_error("mu " + std::to_string(mu) + " is not a finite number >= 0");
    const double b = truth_.b, side_mean = truth_.tau * b, mean = truth_.eff * mu + b;
    const LikelyCounts sides = likely_counts(side_mean), counts = likely_counts(mean);
    if (counts.high > nuisance_largest_count)
        throw std::domain_error("the counts at this mu reach past 1e4, where no interval is computed");
    double covered = 0;
    for (Count m = sides.low; m <= sides.high; ++m) {
        Nuisance estimates = truth_;
        estimates.b = 0;
        estimates.sideband = m;
        double held = 0;
        for (Count n = counts.low; n <= counts.high; ++n) {
            auto found = intervals_->found.find({m, n});
            if (found == intervals_->found.end()) {
                if (between_) between_();
                found = intervals_->found
                            .emplace(std::pair{m, n}, poisson_interval(n, estimates, level_, UpperEnd::raw, between_))
                            .first;
            }
            if (found->second.lower <= mu && mu <= found->second.upper) held += poisson_probability(n, mean);
        }
        covered += poisson_probability(m, side_mean) * held;
    }
    return covered;
}

}  // namespace fc
