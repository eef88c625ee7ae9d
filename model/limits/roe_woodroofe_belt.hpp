#pragma once

// The Roe-Woodroofe belt seen from n0, as the shared walk over membership
// changes (model/poisson/membership_walk.hpp) needs it. Internal to the model.
//
// Write s = mu + b and beta_n(s) = P(Binomial(n, b / s) <= n0), the chance
// that the background fits beneath n. Then
//     q(n | mu) = P(n | s) beta_n(s) / P(B <= n0),
// with beta_n = 1 for n <= n0. So at or below n0 the ratio R(n) is the
// Feldman-Cousins one, and so are the ties there. Above n0:
//   - q(n | mu) / q(n0 | mu) = s^(n - n0) n0! / n! beta_n(s) rises with mu
//     (beta_n rises as b / s falls), so each count above n0 ties with n0
//     once, and ranks before it from there on;
//   - mu_best(n) solves E[S | S + B = n, B <= n0] = mu, whose left side
//     over mu falls (the conditioned binomial has variance below its
//     mean), so it is unique, and lies in [n - n0, n];
//   - within a piece, the set (n0, c) gains q(n0) - q(c - 1) as mu grows,
//     which by the same ratio changes sign once: its probability rises,
//     then falls.
// That the ties of counts above n0 grow with n is checked as they are
// computed (refused where not), since the walk's search for a piece
// rests on it.

#include "model/limits/conditioned_background.hpp"
#include "model/numeric/level.hpp"
#include "model/poisson/ratio.hpp"

#include <unordered_map>

namespace fc::limits {

class RoeWoodroofeBelt {
public:
    RoeWoodroofeBelt(Count n0, double b, const Level& level);

    Count n0() const { return n0_; }
    double tie(Count n) const;
    double margin(Count a, Count c, double mu) const;

    bool lower_end_is_zero() const { return static_cast<double>(n0_) <= b_; }
    double lower_start() const { return 0.0; }
    double upper_start() const;
    double upper_stretch_top(Count c) const { return tie(c); }
    double born_above(Count, double) const { return 0.0; }

    // ln R(n) - ln R(n0) at mu, for n > n0: rises through 0 at the tie.
    double log_ratio_over_n0(Count n, double mu) const;
    // mu_best(n) for n > n0.
    double best_mean(Count n) const;

private:
    double log_beta(Count n, double mu) const;
    double outside(Count a, Count c, double mu) const;
    double between(Count a, Count c, double mu, double enough) const;
    double tie_above(Count n) const;
    bool surely_out(double s) const;

    Count n0_;
    double b_;
    const Level& level_;
    double log_background_at_most_;  // ln P(B <= n0)
    double log_ratio_n0_best_;       // D(n0, max(n0, b)): ln R(n0) is it less D(n0, s)
    ConditionedBackground background_;
    mutable std::unordered_map<Count, double> ties_, best_;
};

}  // namespace fc::limits
