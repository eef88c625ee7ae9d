#pragma once

// The mean mu >= 0 that maximises P(n | mu) for a vector of counts, and
// how far n lies from it. Internal to the model.

#include "model/combine/combine.hpp"

#include <cstdint>

namespace fc::combine {

using Count = std::int64_t;

// The channels' yields and backgrounds, apart from their counts.
struct Means {
    std::vector<double> w, b;
    double total_yield;  // the sum of w

    explicit Means(const std::vector<Channel>& channels);
    std::size_t size() const { return w.size(); }
    double lambda(std::size_t i, double mu) const { return w[i] * mu + b[i]; }
};

// ln P(n | mu) is concave in mu: its score sum n_i w_i / (w_i mu + b_i) - W
// falls, so the best mean is 0 where the score at 0 is not positive and
// otherwise its one root. `counts(i)` gives n_i.
template <class Counts>
double best_mean(const Counts& counts, const Means& means);

// The same from `below`, a mean known to lie at or below the root (such
// as the best mean of counts that are no larger in every channel): fewer
// steps where it lies close.
template <class Counts>
double best_mean_from(const Counts& counts, const Means& means, double below);

// sum_i D(n_i, w_i mu + b_i), D half the deviance: minus ln of
// P(n | mu) / P(n | lambda_i = n_i). At the best mean, minus the
// denominator of R, up to the same saturated term.
template <class Counts>
double distance(const Counts& counts, const Means& means, double mu);

}  // namespace fc::combine

#include "model/combine/best_mean_impl.hpp"
