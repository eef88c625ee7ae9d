#pragma once

// model/gauss: Feldman-Cousins intervals for the mean of a Gaussian.
// It stands on model/numeric alone and must not include the count
// families (poisson, nuisance, limits).

// The Feldman-Cousins belt for the mean mu >= 0 of a Gaussian of standard
// deviation 1, x ~ N(mu, 1), exact at any level: acceptance intervals in
// x ordered by the likelihood ratio R(x) = P(x|mu) / P(x|mu_best), with
// mu_best = max(0, x), and the confidence intervals in mu that invert
// them. No table, no I/O.

#include "model/numeric/level.hpp"

namespace fc {

// ---- acceptance intervals: the x of largest R that together hold cl

struct Acceptance {
    double x1;  // -infinity at mu = 0, where every x < 0 has R = 1
    double x2;
};

// R(x) for a true mean mu.
double likelihood_ratio(double x, double mu);

// The lower end whose ratio equals that of the upper end x2 > mu.
double lower_end_matching(double mu, double x2);

// The upper end whose ratio equals that of the lower end x1 < mu.
double upper_end_matching(double mu, double x1);

// P(x < x1 or x > x2 | mu): the probability an interval leaves out.
double outside_probability(double mu, double x1, double x2);

Acceptance acceptance_interval(double mu, const Level& level);

// ---- confidence intervals: the mu >= 0 whose acceptance intervals hold
// a measured x0. Their ends are where x0 is the upper end (mu1) or the
// lower end (mu2) of an acceptance interval.

// The x0 up to which the lower end stays at zero: the upper end of the
// acceptance interval of mu = 0.
double lower_end_leaves_zero(const Level& level);

// z((1 + cl) / 2): from x0 = 2 z on, the interval is x0 -+ z.
double central_half_width(const Level& level);

double lower_limit(double x0, const Level& level);
double upper_limit(double x0, const Level& level);
Interval confidence_interval(double x0, const Level& level);

// The interval for x measured with standard deviation sigma > 0, in the
// units of x. Both must be finite; an end beyond the largest double comes
// out infinite.
Interval measured_interval(double x, double sigma, const Level& level);

}  // namespace fc
