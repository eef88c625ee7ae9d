#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/uncertain_limits.hpp"
#include "model/numeric/root.hpp"

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// The flat-prior posterior is the product likelihood L(mu) over mu >= 0,
// log-concave with its top at the best mean. It is integrated piece by
// piece, each piece a width h on which L changes by a modest factor:
// h = 1 / max(W, sqrt(-ln L''(top))), the scale of its fall (e^(-W mu)
// times the counts' powers). Below the top and above it the pieces go on
// until L is below 1e-20 of its top; log-concave, it falls faster
// beyond. The upper limit solves "the tail above mu_up holds alpha of the
// whole", the tail read from the pieces above and one partial piece.

namespace fc {

namespace {

using combine::Count;

class Posterior {
public:
    Posterior(const std::vector<Channel>& channels, const combine::Means& means) : channels_(channels), means_(means) {
        struct Counts {
            const std::vector<Channel>& c;
            Count operator()(std::size_t i) const { return c[i].n; }
        } counts{channels};
        top_ = combine::best_mean(counts, means);
        log_top_ = log_likelihood(top_);
        double curvature = 0;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const double lambda = means.lambda(i, top_);
            if (channels[i].n > 0) curvature += static_cast<double>(channels[i].n) * means.w[i] * means.w[i] / (lambda * lambda);
        }
        const double h = 1 / std::max(means.total_yield, std::sqrt(curvature));
        double lo = top_;
        while (lo > 0 && (*this)(lo) > 1e-20) lo = std::max(0.0, lo - h);
        for (double x = lo; x < top_; x = std::min(top_, x + h)) edges_.push_back(x);
        for (double x = top_;; x += h) {
            edges_.push_back(x);
            if ((*this)(x) < 1e-20) break;
        }
        // pieces_[k] over [edges_[k], edges_[k + 1]]; above_[k] the sum from k on
        for (std::size_t k = 0; k + 1 < edges_.size(); ++k) pieces_.push_back(integral(edges_[k], edges_[k + 1]));
        above_.assign(pieces_.size() + 1, 0.0);
        for (std::size_t k = pieces_.size(); k-- > 0;) above_[k] = above_[k + 1] + pieces_[k];
    }

    // L(mu) / L(top).
    double operator()(double mu) const { return std::exp(log_likelihood(mu) - log_top_); }

    double whole() const { return above_[0]; }

    // The integral above mu, for mu within the pieces.
    double above(double mu) const {
        const auto k = static_cast<std::size_t>(std::upper_bound(edges_.begin(), edges_.end(), mu) - edges_.begin());
        if (k == 0) return whole();
        if (k >= edges_.size()) return 0.0;
        return integral(mu, edges_[k]) + above_[k];
    }

    double last_edge() const { return edges_.back(); }
    double first_edge() const { return edges_.front(); }

private:
    double log_likelihood(double mu) const {
        double sum = 0;
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const double lambda = means_.lambda(i, mu);
            const double n = static_cast<double>(channels_[i].n);
            sum += (n == 0 ? 0.0 : n * std::log(lambda)) - lambda;
        }
        return sum;
    }

    double integral(double a, double b) const {
        if (!(b > a)) return 0.0;
        return boost::math::quadrature::gauss_kronrod<double, 61>::integrate(*this, a, b, 8, 1e-14);
    }

    const std::vector<Channel>& channels_;
    const combine::Means& means_;
    double top_ = 0, log_top_ = 0;
    std::vector<double> edges_, pieces_, above_;
};

}  // namespace

Interval combined_bayes_interval(const std::vector<Channel>& channels, const Level& level, const CombinedSpread& spread,
                                 const BetweenSteps& between) {
    check_channels(channels, spread);
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
    if (combined_uncertain(channels, spread)) return combine::uncertain_bayes_interval(channels, spread, level, between);
    const combine::Means means(channels);
    const Posterior posterior(channels, means);
    const double target = level.alpha * posterior.whole();
    const auto excess = [&](double mu) { return posterior.above(mu) - target; };
    const double lo = posterior.first_edge(), hi = posterior.last_edge();
    return {0.0, find_root_in_proven_bracket(excess, lo, hi)};
}

}  // namespace fc
