#include "model/limits/conditioned_background.hpp"

#include "model/limits/count_tail_log.hpp"

#include <algorithm>
#include <cmath>

namespace fc::limits {

namespace {

// Counts further than 12 standard deviations (and 12 counts) from the
// mean carry less than 1e-30 of the probability.
double reach(double mean) { return 12 * std::sqrt(mean) + 12; }

}  // namespace

// Below n0 and b the weights fall off from the smaller of the two: around
// b as a Poisson does, or from n0 down at least as fast.
ConditionedBackground::ConditionedBackground(Count n0, double b) {
    const double centre = std::min(static_cast<double>(n0), b);
    first_ = static_cast<Count>(std::max(0.0, std::floor(centre - reach(centre))));
    const Count last = std::min(n0, static_cast<Count>(std::ceil(b + reach(b))));
    const Count top = std::clamp(static_cast<Count>(std::llround(centre)), first_, last);
    const double log_top = log_poisson_probability(top, b);
    for (Count k = first_; k <= last; ++k) {
        weights_.push_back(std::exp(log_poisson_probability(k, b) - log_top));
        sum_ += weights_.back();
    }
}

// Each weight meets the tail P(S >= c - k), the tails taken downward from
// where they vanish by adding the probabilities P(S = j), each from the
// one above. A signal below 1e-300 is none: P(S >= 1) is below anything
// the sum shows.
double ConditionedBackground::total_at_least(Count c, double mu) const {
    const Count last = first_ + static_cast<Count>(weights_.size()) - 1;
    double sum = 0;
    if (mu < 1e-300) {
        for (Count k = std::max(c, first_); k <= last; ++k) sum += weights_[k - first_];
        return sum / sum_;
    }
    const Count cut = static_cast<Count>(std::ceil(mu + reach(mu)));
    const Count j_low = c - last;
    Count j = std::min(c - first_, cut);
    if (j < j_low) return 0.0;
    double tail = j <= 0 ? 1.0 : poisson::count_at_least(j, mu);
    double below = j <= 0 ? 0.0 : std::exp(log_poisson_probability(j - 1, mu));  // P(S = j - 1)
    for (; j >= j_low; --j) {
        sum += weights_[c - j - first_] * (j <= 0 ? 1.0 : std::min(tail, 1.0));
        tail += below;
        if (below > 0) below *= static_cast<double>(j - 1) / mu;
    }
    return sum / sum_;
}

}  // namespace fc::limits
