#include "model/combine/uncertain_limits.hpp"

#include "model/combine/count_space.hpp"
#include "model/combine/posterior.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace fc::combine {

namespace {

constexpr double minus_infinity = -std::numeric_limits<double>::infinity();

// Cells whose q lies within rounding of the observed one's are its own.
constexpr double q_rounding = 1e-12;

// CLs(mu) over the cells. With r(n) = ln P(n | mu) - ln P(n | 0), the
// tail of q at or above q0 is r(n) <= r(n0). A channel with b = 0 known
// puts ln b into ln P(n | 0) once per count it holds; as b -> 0 that term
// outweighs the rest, so the cells are ordered first by Z(n), the total
// count of such channels (fewer: further in q's tail), then by r with
// those terms left out, ln P(n | 0) of such a channel read as
// -ln n_i!. One channel alone is ordered by its count, which q orders
// alike wherever its probabilities have a monotone ratio.
class ClsTail {
public:
    ClsTail(const UncertainModel& model, const UncertainSpace& space)
        : model_(model), space_(space), at_mu_(model, space), at_0_(model, space) {
        at_0_.at(0.0);
        const auto& n0 = model.observed();
        for (std::size_t c = 0; c < space.cells(); ++c) {
            zeros_.push_back(0);
            double log_0 = 0;
            for (std::size_t i = 0; i < model.size(); ++i) {
                const std::size_t k = space.at[i][c];
                if (model.no_background(i)) {
                    zeros_.back() += space.count(i, c);
                    log_0 -= std::lgamma(static_cast<double>(space.count(i, c)) + 1);
                } else {
                    log_0 += at_0_.term(0, i, k);
                }
            }
            log_0_.push_back(log_0);
            bool same = true;
            for (std::size_t i = 0; i < model.size(); ++i) same = same && space.count(i, c) == n0[i];
            if (same) observed_ = c;
        }
        if (observed_ == std::numeric_limits<std::size_t>::max())
            throw std::logic_error("the observed counts are not among the cells");
    }

    // ln CLs(mu)
    double log_cls(double mu) {
        at_mu_.at(mu);
        const std::size_t channels = model_.size();
        double signal = 0, background = 0;
        const double r0 = at_mu_.log_probability(observed_) - log_0_[observed_];
        const Count z0 = zeros_[observed_];
        for (std::size_t c = 0; c < space_.cells(); ++c) {
            bool in_tail;
            if (channels == 1) {
                in_tail = space_.at[0][c] <= space_.at[0][observed_];
            } else if (zeros_[c] != z0) {
                in_tail = zeros_[c] < z0;
            } else {
                const double r = at_mu_.log_probability(c) - log_0_[c];
                in_tail = c == observed_ || r <= r0 + q_rounding * (1 + std::fabs(r0));
            }
            if (!in_tail) continue;
            signal += std::exp(at_mu_.log_probability(c));
            background += std::exp(at_0_.log_probability(c));
        }
        return std::log(signal) - std::log(background);
    }

private:
    const UncertainModel& model_;
    const UncertainSpace& space_;
    Tables at_mu_, at_0_;
    std::vector<Count> zeros_;
    std::vector<double> log_0_;
    std::size_t observed_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace

Interval enumerated_cls_interval(const std::vector<Channel>& channels, const CombinedSpread& spread,
                                 const Level& level, const BetweenSteps& between) {
    UncertainModel model(channels, spread);
    double total_w = 0;
    for (const auto& c : channels) total_w += c.w;
    const double target = std::log(level.alpha);
    // a space over [0, hi], doubled until CLs has fallen below alpha at hi
    double lo = 0, hi = 4 / total_w;
    for (;;) {
        if (between) between();
        {
            std::vector<Count> high = model.observed();
            for (auto& k : high) k = 2 * k + 2;
            model.settle_nodes({model.observed(), high}, {0.5 * hi, hi});
        }
        const UncertainSpace space = enumerate_uncertain(model, 0.0, hi, combined_pruned_probability, false, between);
        ClsTail tail(model, space);
        const auto excess = [&](double mu) {
            if (between) between();
            return tail.log_cls(mu) - target;
        };
        const double at_hi = excess(hi);
        if (at_hi <= 0) {
            // the last space's bracket: lo is where CLs was above alpha
            double a = lo;
            const double at_a = excess(a);
            if (at_a <= 0) return {0.0, a};
            return {0.0, find_root(excess, a, hi, at_a, at_hi)};
        }
        lo = hi;
        hi *= 2;
        if (hi > 1e9) throw std::domain_error("CLs does not fall to 1 - cl below mu = 1e9");
    }
}

Interval uncertain_bayes_interval(const std::vector<Channel>& channels, const CombinedSpread& spread,
                                  const Level& level, const BetweenSteps& between) {
    // With a truncated Gaussian yield the yield's density at 0 holds
    // P(n | mu) above that of the background alone at every mu: where
    // every channel's yield (or the shared factor) is such, the posterior
    // falls only like a power of mu.
    if (spread.pdf == NuisancePdf::gauss) {
        bool every = spread.shared_sigma > 0;
        if (!every) {
            every = true;
            for (const auto& c : channels) every = every && c.w_sigma > 0;
        }
        if (every)
            throw std::domain_error("the flat-prior posterior cannot be normalised with a truncated Gaussian yield "
                                    "uncertainty on every channel (its density at 0 keeps the likelihood from "
                                    "falling): use lognormal");
    }
    UncertainModel model(channels, spread);
    const auto& n0 = model.observed();
    const auto log_p0 = [&](double mu) { return model.log_probability([&](std::size_t i) { return n0[i]; }, mu); };
    double total_w = 0, total_n = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        total_w += model.yield(i);
        total_n += static_cast<double>(n0[i]);
    }
    double hi = std::max(1.0, total_n) / total_w;
    while (log_p0(2 * hi) > log_p0(hi) && hi < 1e12) hi *= 2;
    {
        std::vector<Count> high = n0;
        for (auto& k : high) k = 2 * k + 2;
        model.settle_nodes({n0, high}, {0.5 * hi, hi, 4 * hi});
    }
    const Top top = top_between(log_p0, 0.0, 4 * hi);
    // the width the likelihood falls over near its top, from its curvature
    // there (or the yields' scale where it is flat or at 0)
    const double d = std::max(1e-6, 1e-3 * std::max(top.mu, 1.0 / total_w));
    const double at = std::max(top.mu, d);
    const double curvature = -(log_p0(at + d) - 2 * log_p0(at) + log_p0(at - d)) / (d * d);
    const double h = 1 / std::max(total_w, std::sqrt(std::max(0.0, curvature)));
    // widths growing away from the top: the likelihood's fall there may
    // be far slower than at its top
    const Posterior posterior([&](double mu) { return std::exp(log_p0(mu) - top.log_p); }, top.mu, h,
                              {1.25, false, 10, 1e-13}, between);
    return {0.0, posterior.upper_limit(level.alpha)};
}

}  // namespace fc::combine
