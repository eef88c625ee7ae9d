#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/uncertain_limits.hpp"
#include "model/numeric/root.hpp"
#include "model/poisson/ratio.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

// q(n; mu) = -2 ln [P(n | mu) / P(n | 0)] = 2 sum_i [w_i mu - n_i c_i],
// c_i = ln(1 + w_i mu / b_i), so q >= q(n0) exactly where
// sum_i c_i n_i <= sum_i c_i n0_i: each tail of q is the probability of a
// corner of the count space, summed over all channels but the last, whose
// share is a Poisson tail in closed form. CLs(mu) = P_mu(q >= q0) /
// P_0(q >= q0) falls from 1 at mu = 0; the limit is where it reaches
// alpha, bracketed by doubling and solved in ln CLs.

namespace fc {

namespace {

using combine::Count;

// Cells whose sum lies within rounding of the observed one are its own.
constexpr double rounding = 1e-12;

class Corner {
public:
    Corner(const std::vector<Channel>& channels, double mu) : channels_(channels) {
        for (const auto& ch : channels) {
            // one channel: any positive weight orders its counts alike
            weight_.push_back(channels.size() == 1 ? 1.0 : std::log1p(ch.w * mu / ch.b));
            observed_ += weight_.back() * static_cast<double>(ch.n);
        }
        observed_ += rounding * (1 + observed_);
    }

    // P(sum_i c_i N_i <= the observed sum) with N_i of mean w_i m + b_i.
    double probability(double m) const { return below(0, observed_, m); }

private:
    double below(std::size_t i, double room, double m) const {
        const auto& ch = channels_[i];
        const double lambda = ch.w * m + ch.b;
        const double c = weight_[i];
        if (i + 1 == channels_.size()) {
            if (c == 0) return 1.0;
            return poisson::count_at_most(static_cast<Count>(std::floor(room / c)), lambda);
        }
        const Count most = c == 0 ? Count{-1} : static_cast<Count>(std::floor(room / c));
        double sum = 0, term = std::exp(-lambda);  // P(k | lambda) by its recurrence
        for (Count k = 0; most < 0 || k <= most; ++k) {
            if (k > 0) term *= lambda / static_cast<double>(k);
            sum += term * below(i + 1, room - c * static_cast<double>(k), m);
            if (most < 0 && static_cast<double>(k) > lambda && term < 1e-300) break;
        }
        return sum;
    }

    const std::vector<Channel>& channels_;
    std::vector<double> weight_;
    double observed_ = 0;
};

double log_cls(const std::vector<Channel>& channels, double mu) {
    const Corner corner(channels, mu);
    return std::log(corner.probability(mu)) - std::log(corner.probability(0));
}

}  // namespace

Interval combined_cls_interval(const std::vector<Channel>& channels, const Level& level, const CombinedSpread& spread,
                               const BetweenSteps& between) {
    check_channels(channels, spread);
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
    // a weight c_i is infinite where b_i = 0: the corners have no closed
    // form, and the cells are summed one by one
    bool zero = false;
    for (const auto& c : channels) zero = zero || c.b == 0;
    if (combined_uncertain(channels, spread) || (zero && channels.size() > 1))
        return combine::enumerated_cls_interval(channels, spread, level, between);
    const double target = std::log(level.alpha);
    const auto excess = [&](double mu) { return log_cls(channels, mu) - target; };
    const combine::Means means(channels);
    double lo = 0, hi = 1 / means.total_yield;
    while (excess(hi) > 0) {
        lo = hi;
        hi *= 2;
        if (hi > 1e9) throw std::domain_error("CLs does not fall to 1 - cl below mu = 1e9");
    }
    return {0.0, find_root(excess, lo, hi)};
}

}  // namespace fc
