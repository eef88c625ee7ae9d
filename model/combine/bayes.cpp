#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/posterior.hpp"
#include "model/combine/uncertain_limits.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

// The flat-prior posterior is the product likelihood L(mu) over mu >= 0,
// log-concave with its top at the best mean, integrated in pieces of one
// width h on which L changes by a modest factor: h = 1 / max(W,
// sqrt(-ln L''(top))), the scale of its fall (e^(-W mu) times the counts'
// powers); log-concave, it falls faster beyond (posterior.hpp).

namespace fc {

namespace {

using combine::Count;

double log_likelihood(const std::vector<Channel>& channels, const combine::Means& means, double mu) {
    double sum = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const double lambda = means.lambda(i, mu);
        const double n = static_cast<double>(channels[i].n);
        sum += (n == 0 ? 0.0 : n * std::log(lambda)) - lambda;
    }
    return sum;
}

}  // namespace

Interval combined_bayes_interval(const std::vector<Channel>& channels, const Level& level, const CombinedSpread& spread,
                                 const BetweenSteps& between) {
    check_channels(channels, spread);
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
    if (combined_uncertain(channels, spread)) return combine::uncertain_bayes_interval(channels, spread, level, between);
    const combine::Means means(channels);
    struct Counts {
        const std::vector<Channel>& c;
        Count operator()(std::size_t i) const { return c[i].n; }
    } counts{channels};
    const double top = combine::best_mean(counts, means);
    const double log_top = log_likelihood(channels, means, top);
    double curvature = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const double lambda = means.lambda(i, top);
        if (channels[i].n > 0) curvature += static_cast<double>(channels[i].n) * means.w[i] * means.w[i] / (lambda * lambda);
    }
    const double h = 1 / std::max(means.total_yield, std::sqrt(curvature));
    const combine::Posterior posterior([&](double mu) { return std::exp(log_likelihood(channels, means, mu) - log_top); },
                                       top, h, {1.0, true, 8, 1e-14}, between);
    return {0.0, posterior.upper_limit(level.alpha)};
}

}  // namespace fc
