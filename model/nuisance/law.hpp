#pragma once

// The law of the Poisson mean lambda = eff' mu + b' at one mu, and the
// expectations over it that the nuisance model is made of. Internal to
// the model.
//
// Each uncertain quantity is a term of lambda: eff' mu, scaled by mu, and
// b'. A term whose spread is zero (or mu = 0 for the efficiency's) is a
// fixed value. What is left is integrated in one variable x:
//   no term uncertain         a point mass at lambda;
//   one Gaussian term         x = the term less its mean, a truncated
//                             Gaussian (not lambda: a narrow spread would
//                             lose its digits to the rounding of lambda
//                             or of the term's own mean);
//   two Gaussian terms        x = lambda, their convolution, whose density
//                             is a Gaussian times a difference of normal
//                             distribution functions;
//   one log-normal term       x = ln of the term less its mean, a
//                             Gaussian in x (less its mean, so that a
//                             narrow spread keeps its digits);
//   two log-normal terms      x = ln eff' less its mean, each point of it
//                             the one-term law of b' shifted by eff' mu.
// With Gaussian terms every density is log-concave in lambda, and so is
// the integrand of q and of either Poisson tail.

#include "model/nuisance/nuisance.hpp"

#include <memory>
#include <vector>

namespace fc::nuisance {

// A quantity's spread: its estimate, standard deviation and pdf.
struct Spread {
    double mean;
    double sigma;
    NuisancePdf pdf;
};

// ln of the standard normal density, of its upper tail Phi(-z), and of
// Phi(lo + width) - Phi(lo) for width > 0, each keeping its digits far out.
// The spread of a log-normal whose own mean and sd are m and s: ln of it
// has sd sqrt(ln(1 + s^2/m^2)) and mean ln m - that sd^2 / 2.
struct LogSpread {
    double mean;
    double sigma;
};
LogSpread log_spread(double mean, double sigma);

double log_normal_density(double z);
double log_upper_normal_tail(double z);
// ln Phi(-z) + z^2 / 2 for z >= 0, which keeps its digits where both
// terms are large.
double log_upper_normal_tail_scaled(double z);
// ln P(lo <= Z <= hi) for a standard normal Z, given both ends and their
// distance, each computed on its own: lo + width may lose the digits of
// hi where both are large.
double log_normal_between(double lo, double hi, double width);

// One term of lambda at a scale (mu for the efficiency, 1 for the
// background): fixed at `value`, or spread with m and s the mean and sd
// of a Gaussian, or of ln of the quantity for a log-normal. A Gaussian
// spread too narrow to move a Poisson probability is fixed at its mean.
// A log-normal term is scale e^(m + s Z), Z standard normal.
struct Term {
    bool spread;
    double value;
    double m, s;
    bool lognormal = false;
    double log_scale = 0;
};
Term term_of(const Spread& spread, double scale);

class MeanLaw {
public:
    MeanLaw(const Nuisance& nuisance, double mu);

    // ln E[h(lambda)] for h > 0 given by its logarithm, whose top lies at
    // lambda = top (where h is largest, or where its log-concave shape
    // turns).
    template <class LogH>
    double log_expectation(LogH log_h, double top) const;

    // E[h(lambda)] for 0 <= h <= 1, which changes fastest near the
    // lambdas in `marks`, to about 1e-15 absolute.
    template <class H>
    double expectation(H h, const std::vector<double>& marks) const;

    // The point lambda is fixed at when nothing is uncertain at this mu.
    bool fixed() const { return kind_ == Kind::point; }
    double point() const { return shift_; }

private:
    enum class Kind { point, gauss_one, gauss_two, lognormal_one, lognormal_two };

    // The variable integrated over: lambda at x, the log density in x,
    // the range of x, its density's top, and a width to step out by.
    double lambda(double x) const;
    double log_weight(double x) const;
    double x_of_lambda(double lambda) const;
    double x_lowest() const;
    // Where the integrand of log_expectation peaks, and its width there
    // (no wider than the narrower of its two factors).
    template <class LogF>
    double peak_of(LogF log_f, double top, double step) const;
    double peak_width(double top) const;
    // Log-normal integrands need not be log-concave: their windows reach
    // past both factors' tops.
    std::vector<double> marks_to_step_from(double top) const;

    // For two log-normal terms: the law of b' shifted by eff' mu = e^v mu.
    MeanLaw inner_at(double v) const;

    // One log-normal term so narrow that, for counts near the marks, the
    // integrand in z = x / s is the standard normal density shifted by at
    // most one and widened by a tenth: fixed nodes then integrate it to
    // rounding (see narrow_nodes).
    bool narrow_near(const std::vector<double>& marks) const;

    Kind kind_ = Kind::point;
    double shift_ = 0;   // the fixed terms' sum
    double scale_ = 1;   // lambda = shift + scale e^x for log-normal terms, scale = e^(mean of ln term)
    double m1_ = 0, s1_ = 0, log_z1_ = 0;  // the first (or only) uncertain term
    double m2_ = 0, s2_ = 0, log_z2_ = 0;  // the second, for two Gaussian terms
    double mu_ = 0;
    Spread b_spread_{0, 0, NuisancePdf::gauss};
    double weight_top_ = 0;
    double width_ = 1;
    std::vector<double> rise_marks_;  // two Gaussian terms: where the narrower rises

    friend struct LawAccess;
};

}  // namespace fc::nuisance

#include "model/nuisance/law_expectation.hpp"
