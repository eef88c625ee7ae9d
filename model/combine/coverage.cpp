/*
 * Construction enumerates the count space once over 0 to mu_largest and solves one combined
 * interval per kept cell, storing the intervals in the space's own cell order. at() then needs no
 * solving: it only tests each stored interval against mu and adds up Poisson probabilities.
 */
#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/count_space.hpp"

#include <cmath>

// The cells that can matter anywhere from 0 to mu_largest are those the
// interval's own enumeration keeps over that range (their left-out
// probability is within combined_pruned_probability at every mu); each
// one's interval is solved once, and the coverage at any mu is a sum.

namespace fc {

struct CombinedCoverage::Cells {
    combine::CountSpace space;
    std::vector<Interval> intervals;
};

CombinedCoverage::CombinedCoverage(const std::vector<Channel>& channels, const Level& level, double mu_largest,
                                   const BetweenSteps& between)
    : channels_(channels) {
    // Only fixed backgrounds and yields pass, since at() takes w and b as exact in its Poisson
    // means, with no spread over them.
    check_channels(channels);
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].b_sigma != 0 || channels[i].w_sigma != 0)
            throw std::domain_error("channel " + std::to_string(i + 1) +
                                    ": the coverage is computed for known backgrounds and yields (b_sigma and w_sigma 0)");
    // Negated so that NaN fails along with negative and infinite values.
    if (!(mu_largest >= 0 && std::isfinite(mu_largest))) throw std::domain_error("mu outside 0 to infinity");
    const combine::Means means(channels);
    cells_ = std::make_unique<Cells>();
    cells_->space = combine::enumerate_counts(means, 0.0, mu_largest, between);
    std::vector<Channel> observed = channels;
    // intervals[c] belongs to cell c, so at() can index the space and the intervals with the same
    // c.
    for (std::size_t c = 0; c < cells_->space.cells(); ++c) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            observed[i].n = cells_->space.first[i] + cells_->space.at[i][c];
        // A full combined_interval solve per cell, so construction costs one interval per cell the
        // space keeps.
        cells_->intervals.push_back(combined_interval(observed, level, between));
    }
}

CombinedCoverage::~CombinedCoverage() = default;
CombinedCoverage::CombinedCoverage(CombinedCoverage&&) noexcept = default;

double CombinedCoverage::at(double mu) const {
    const auto& space = cells_->space;
    double covered = 0;
    for (std::size_t c = 0; c < space.cells(); ++c) {
        const Interval& interval = cells_->intervals[c];
        // A cell adds its probability only where mu lies in its interval, ends included.
        if (!(interval.lower <= mu && mu <= interval.upper)) continue;
        double log_p = 0;
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const combine::Count k = space.first[i] + space.at[i][c];
            const double lambda = channels_[i].w * mu + channels_[i].b;
            // ln P = k ln lambda - lambda - ln k!; for k = 0 the log is skipped, so lambda 0 gives
            // ln P = 0 (P = 1) rather than NaN from 0 times minus infinity.
            log_p += (k == 0 ? 0.0 : static_cast<double>(k) * std::log(lambda)) - lambda - std::lgamma(static_cast<double>(k) + 1);
        }
        covered += std::exp(log_p);
    }
    // Cells the enumeration left out are not counted, so this can fall short of the true coverage
    // by at most their probability.
    return covered;
}

}  // namespace fc
