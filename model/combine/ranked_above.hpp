#pragma once

// The probability of the cells ranked strictly above n0, bounded from
// below over a whole stretch of mu at once. Internal to the model.
//
// A cell n is above n0 where g_n(mu) = ln R(n) - ln R(n0) exceeds the
// rounding of ln R. With D half the deviance,
//   g_n(mu) = sum_i [D(n0_i, lambda_i) - D(n_i, lambda_i)] + d(n) - d(n0),
// d the distance of each cell from its own best mean. Each term of the
// sum is (n_i - n0_i) ln lambda_i plus a constant, monotone in mu, so its
// least value over [mu_a, mu_b] is at one end; and P(n_i | lambda_i) is
// unimodal in lambda, least at one end too. Summing over the cells surely
// above everywhere on the stretch the product of those least
// probabilities bounds the probability above n0 from below all over it:
// at or above cl, n0 is in no acceptance set there. Where that
// probability lies close to cl a second bound, from its curvature, is
// the tighter (ranked_above.cpp). At a point (mu_a = mu_b) the bound is
// the probability itself.

#include "model/combine/count_space.hpp"
#include "model/numeric/level.hpp"

#include <vector>

namespace fc::combine {

// Cells whose ln R lies within this of n0's tie with it.
inline constexpr double tie_rounding = 1e-10;

class RankedAbove {
public:
    RankedAbove(const CountSpace& space, const Means& means, const std::vector<Count>& n0, double n0_distance);

    // The least probability above n0 over [mu_a, mu_b], mu_a <= mu_b, or
    // a sum of at least `enough` where it reaches that.
    double least(double mu_a, double mu_b, double enough = 2);

    // Whether n0 is surely in no acceptance set on [mu_a, mu_b].
    bool out_all_over(double mu_a, double mu_b, const Level& level) { return least(mu_a, mu_b, level.cl) >= level.cl; }

    // Whether n0 is in the acceptance set of mu.
    bool member(double mu, const Level& level) { return least(mu, mu, level.cl) < level.cl; }

private:
    void fill_tables(double mu_a, double mu_b);

    const CountSpace& space_;
    const Means& means_;
    std::vector<Count> n0_;
    double n0_distance_;
    std::vector<std::vector<double>> log_saturated_;  // per channel, per count: ln P(k | k)
    // Per channel and count, over the stretch: the least term of g; P at
    // either end and its most; the term of u at either end and of v at
    // the lower end (ranked_above.cpp).
    struct Term {
        double gain, at_a, at_b, most, slope_a, slope_b, bend;
    };
    std::vector<std::vector<Term>> terms_;
};

}  // namespace fc::combine
