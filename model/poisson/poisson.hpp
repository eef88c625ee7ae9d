#pragma once

// model/poisson: a count over a known background: its intervals,
// acceptance sets, sensitivity and coverage. It stands on model/numeric
// alone and must not include gauss, nuisance or limits.

// The Feldman-Cousins belt for a count with a known background: n ~
// Poisson(mu + b), mu >= 0 unknown, b >= 0 known (any real). For each mu
// the acceptance set takes n in decreasing likelihood ratio
// R(n) = P(n | mu + b) / P(n | mu_best + b), mu_best = max(0, n - b),
// until the summed probability reaches cl. Every end is solved where
// membership changes (a tie of R in closed form, or a fixed set's
// probability crossing cl), never read off a grid of mu. No I/O.

#include "model/numeric/level.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fc {

// The largest count and background the model answers for.
inline constexpr std::int64_t poisson_largest_count = 10'000'000;
inline constexpr double poisson_largest_background = 1e7;
inline constexpr double poisson_largest_mean = 1e7;  // of the signal, for acceptance sets

// The acceptance set of a true mean mu >= 0: the counts n1 to n2.
struct CountRange {
    std::int64_t n1;
    std::int64_t n2;
};

// 0 <= mu <= poisson_largest_mean.
CountRange poisson_acceptance(double mu, double b, const Level& level);

// The upper end as published: the largest raw upper end over every
// background b' in [b, b + 1], so that a larger background never gives a
// larger upper limit. Lower ends are the raw ones either way.
enum class UpperEnd { raw, fixed };

// The confidence interval for an observed n0: the infimum and supremum of
// every mu whose acceptance set holds n0 (which need not be one stretch).
// 0 <= n0 <= poisson_largest_count, 0 <= b <= poisson_largest_background.
Interval poisson_interval(std::int64_t n0, double b, const Level& level, UpperEnd upper = UpperEnd::fixed);

// The average upper end sum_n P(n | b) U(n, b) that an experiment
// expecting background b alone would report.
double poisson_sensitivity(double b, const Level& level, UpperEnd upper = UpperEnd::fixed);

}  // namespace fc

namespace fc {

// ---- coverage: the probability C(mu) = sum of P(n | mu + b) over the n
// whose interval [L(n), U(n)] holds mu. It changes only at the ends of the
// intervals; between two of them the covering set of n is fixed and its
// probability unimodal in mu, so its least value is one of the one-sided
// limits at a change point.

// C just below and just above a change point (the same at mu = 0, where
// there is no below).
struct CoverageStep {
    double mu;
    double below;
    double above;
};

class PoissonCoverage {
public:
    // The intervals of every n that may cover a mu from 0 to mu_largest
    // with a probability a double can hold. 0 <= mu_largest <= 1e7.
    PoissonCoverage(double b, const Level& level, UpperEnd upper, double mu_largest);

    // The same for any method's intervals, interval_of(n) for n >= 0
    // (model/limits/limit_method.hpp): lower ends must grow with n.
    PoissonCoverage(double b, double mu_largest, const std::function<Interval(std::int64_t)>& interval_of);

    // The counts whose intervals the coverage up to mu_largest needs: past
    // poisson_largest_count it cannot be computed. mu_largest <= 1e7.
    static CountRange counts_needed(double b, double mu_largest);

    // Why the coverage up to mu_largest is not computed ("needs counts
    // above 10000000", or more intervals than its time allows), or "".
    static std::string refusal(double b, double mu_largest);

    // Every change point from 0 to mu_largest, in increasing order.
    std::vector<CoverageStep> steps() const;

    // C(mu) with the intervals closed, for 0 <= mu <= mu_largest.
    double at(double mu) const;

private:
    // P(n | mu + b) summed over the n whose interval satisfies holds(i).
    template <typename Holds>
    double probability(double mu, Holds holds) const;

    double b_;
    double mu_largest_;
    std::int64_t first_n_ = 0;
    std::vector<Interval> intervals_;  // of first_n_, first_n_ + 1, ...
};

}  // namespace fc
