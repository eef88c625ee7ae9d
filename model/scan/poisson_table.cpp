/*
 * Builds the distribution function out from the mode by ratios of neighbouring probabilities,
 * normalises it, and adds a guide table so draw starts its search near the step holding u.
 */
#include "model/scan/poisson_table.hpp"

#include <cmath>
#include <deque>

namespace fcscan {

namespace {

constexpr double tail_cut = 1e-30;

// The probabilities relative to the mode's, from the first kept count up.
std::deque<double> relative_weights(double mu, std::uint64_t& first) {
    const auto mode = static_cast<std::uint64_t>(std::floor(mu));
    std::deque<double> weights{1.0};
    for (double w = 1, k = static_cast<double>(mode);;) {
        w *= mu / (k + 1);
        k += 1;
        if (w < tail_cut) break;
        weights.push_back(w);
    }
    first = mode;
    // Downwards the ratio is p(k - 1) / p(k) = k / mu, stopping at count 0 or at the cut.
    for (double w = 1; first > 0;) {
        w *= static_cast<double>(first) / mu;
        if (w < tail_cut) break;
        --first;
        weights.push_front(w);
    }
    return weights;
}

}  // namespace

PoissonTable::PoissonTable(double mu) {
    // A mean of 0 or NaN gives a one-step table, so every draw returns 0.
    if (!(mu > 0)) {
        cdf_ = {1.0};
        guide_ = {0};
        return;
    }
    const std::deque<double> weights = relative_weights(mu, first_);
    cdf_.reserve(weights.size());
    double total = 0;
    for (const double w : weights) {
        total += w;
        cdf_.push_back(total);
    }
    for (double& c : cdf_) c /= total;
    // Set to exactly 1 so the searches in draw and in the guide loop below stop inside the table
    // for any u below 1.
    cdf_.back() = 1.0;
    guide_.resize(cdf_.size());
    std::uint32_t j = 0;
    for (std::size_t g = 0; g < guide_.size(); ++g) {
        const double at = static_cast<double>(g) / static_cast<double>(guide_.size());
        while (cdf_[j] <= at) ++j;
        guide_[g] = j;
    }
}

double PoissonTable::draw(double u) const {
    // u * size can round up to size itself when u is just below 1.
    const auto g = static_cast<std::size_t>(u * static_cast<double>(guide_.size()));
    std::uint32_t j = guide_[g < guide_.size() ? g : guide_.size() - 1];
    while (cdf_[j] <= u) ++j;
    return static_cast<double>(first_ + j);
}

}  // namespace fcscan
