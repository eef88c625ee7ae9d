#pragma once

// The templates of best_mean.hpp. Internal to the model.

#include "model/poisson/ratio.hpp"

#include <algorithm>
#include <cmath>

namespace fc::combine {

// ln P(k | lambda = k), the most a count's probability can be.
inline double log_saturated(Count k) {
    const double kd = static_cast<double>(k);
    return (k == 0 ? 0.0 : kd * std::log(kd) - kd) - std::lgamma(kd + 1);
}

// Newton's method from the left of the root: the score is convex and
// falling, so each step lands at or below the root and the steps rise to
// it. The start: channels without background give n_i / mu terms, whose
// sum alone reaches W at sum n_i / W, a point at or below the root.
template <class Counts>
double best_mean(const Counts& counts, const Means& means) {
    return best_mean_from(counts, means, 0.0);
}

template <class Counts>
double best_mean_from(const Counts& counts, const Means& means, double below) {
    // One channel's term alone, n_i w_i / (w_i mu + b_i), reaches W at
    // n_i / W - b_i / w_i: at or below the root too, and where b_i is so
    // small that the score's slope at 0 overflows, the start that lets
    // Newton's steps move at all.
    double score0 = -means.total_yield, start = 0, one = 0;
    bool pole = false;
    for (std::size_t i = 0; i < means.size(); ++i) {
        const double n = static_cast<double>(counts(i));
        if (n == 0) continue;
        if (means.b[i] == 0) {
            pole = true;
            start += n;
        } else {
            score0 += n * means.w[i] / means.b[i];
            one = std::max(one, n / means.total_yield - means.b[i] / means.w[i]);
        }
    }
    if (!pole && score0 <= 0) return 0.0;
    double mu = std::max({below, start / means.total_yield, one});
    for (int step = 0; step < 200; ++step) {
        double score = -means.total_yield, slope = 0;
        for (std::size_t i = 0; i < means.size(); ++i) {
            const double n = static_cast<double>(counts(i));
            if (n == 0) continue;
            const double per = means.w[i] / means.lambda(i, mu);
            score += n * per;
            slope -= n * per * per;
        }
        const double next = mu - score / slope;
        if (!(next > mu)) break;  // rounding: no further rise
        const bool settled = next - mu <= 1e-15 * next;
        mu = next;
        if (settled) break;
    }
    return mu;
}

template <class Counts>
double distance(const Counts& counts, const Means& means, double mu) {
    double sum = 0;
    for (std::size_t i = 0; i < means.size(); ++i)
        sum += poisson::half_deviance(static_cast<double>(counts(i)), means.lambda(i, mu));
    return sum;
}

}  // namespace fc::combine
