#include "model/nuisance/law.hpp"

#include <boost/math/special_functions/erf.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fc::nuisance {

namespace {

constexpr double log_sqrt_2pi = 0.91893853320467274178;

// In double precision: the default's long double costs several times as
// much, for digits the quadrature cannot use.
using in_double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

double erfc(double x) { return boost::math::erfc(x, in_double()); }

// A term whose spread is below this part of lambda's size cannot move a
// Poisson probability by more than rounding (to first order it cancels at
// the term's mean), and double precision could not resolve its density.
constexpr double negligible_spread = 1e-10;

// A spread this small moves lambda by less than 1e-150: its square, which
// the recurrences and densities need, would underflow, and a count of so
// small a mean takes its probability from the first order, the mean.
constexpr double negligible_scale = 1e-150;

// The mean of a Gaussian (m, s) truncated at 0.
double truncated_mean(double m, double s) {
    const double z = m / s;
    return m + s * std::exp(log_normal_density(z) - log_upper_normal_tail(-z));
}

}  // namespace

LogSpread log_spread(double mean, double sigma) {
    const double var = std::log1p((sigma / mean) * (sigma / mean));
    return {std::log(mean) - 0.5 * var, std::sqrt(var)};
}

double log_normal_density(double z) { return -0.5 * z * z - log_sqrt_2pi; }

// Beyond z = 35 erfc underflows on the way; its asymptotic series there
// has terms below 1e-16 by the sixth.
double log_upper_normal_tail(double z) {
    if (z < -5) return std::log1p(-0.5 * erfc(-z / std::sqrt(2.0)));
    if (z < 35) return std::log(0.5 * erfc(z / std::sqrt(2.0)));
    return log_upper_normal_tail_scaled(z) - 0.5 * z * z;
}

double log_upper_normal_tail_scaled(double z) {
    if (z < 35) return std::log(0.5 * erfc(z / std::sqrt(2.0))) + 0.5 * z * z;
    const double r = 1 / (z * z);
    const double series = 1 - r * (1 - 3 * r * (1 - 5 * r * (1 - 7 * r * (1 - 9 * r * (1 - 11 * r)))));
    return -std::log(z) - log_sqrt_2pi + std::log(series);
}

namespace {

// ln(1 - e^d) for d < 0, keeping its digits near d = 0.
double log1m_exp(double d) { return d > -0.6931471805599453 ? std::log(-std::expm1(d)) : std::log1p(-std::exp(d)); }

}  // namespace

// Both in one tail, the difference is taken in that tail, which keeps the
// digits of the smaller of the two; a narrow one is the density at its
// middle times the width, by Taylor's series.
double log_normal_between(double lo, double hi, double width) {
    const double mid = lo + 0.5 * width;
    if (width * (1 + std::fabs(mid)) <= 1e-2) {
        const double m2 = mid * mid, w2 = width * width;
        return log_normal_density(mid) + std::log(width) +
               std::log1p(w2 * (m2 - 1) / 24 + w2 * w2 * (m2 * m2 - 6 * m2 + 3) / 1920);
    }
    if (lo >= 0) {
        const double a = log_upper_normal_tail(lo);
        return a + log1m_exp(log_upper_normal_tail(hi) - a);
    }
    if (hi <= 0) {
        const double a = log_upper_normal_tail(-hi);
        return a + log1m_exp(log_upper_normal_tail(-lo) - a);
    }
    return std::log1p(-(0.5 * erfc(-lo / std::sqrt(2.0)) + 0.5 * erfc(hi / std::sqrt(2.0))));
}

Term term_of(const Spread& spread, double scale) {
    const double m = spread.mean * scale;
    const double s = spread.sigma * scale;
    if (s == 0) return {false, m, 0, 0};
    // a log-normal keeps its mean: a negligible spread is fixed there
    if (spread.pdf == NuisancePdf::lognormal && s <= negligible_spread * m) return {false, m, 0, 0};
    if (spread.pdf == NuisancePdf::lognormal) {
        const LogSpread log = log_spread(spread.mean, spread.sigma);
        return {true, 0, log.mean, log.sigma, true, std::log(scale)};
    }
    if (s <= negligible_spread * std::fabs(m) || s < negligible_scale) return {false, truncated_mean(m, s), 0, 0};
    return {true, 0, m, s};
}

MeanLaw::MeanLaw(const Nuisance& nuisance, double mu) : mu_(mu) {
    const Spread eff{nuisance.eff, nuisance.eff_sigma, nuisance.pdf};
    b_spread_ = {nuisance.b, nuisance.b_sigma, nuisance.pdf};
    const Term x = term_of(eff, mu);
    const Term y = term_of(b_spread_, 1.0);
    shift_ = (x.spread ? 0 : x.value) + (y.spread ? 0 : y.value);
    if (!x.spread && !y.spread) {
        kind_ = Kind::point;
        return;
    }
    const bool lognormal = nuisance.pdf == NuisancePdf::lognormal;
    const Term& first = x.spread ? x : y;
    m1_ = first.m;
    s1_ = first.s;
    if (lognormal) {
        kind_ = x.spread && y.spread ? Kind::lognormal_two : Kind::lognormal_one;
        scale_ = (x.spread ? mu : 1.0) * std::exp(m1_);
        weight_top_ = 0;
        width_ = s1_;
        return;
    }
    log_z1_ = log_upper_normal_tail(-m1_ / s1_);
    if (!(x.spread && y.spread)) {
        kind_ = Kind::gauss_one;
        weight_top_ = std::max(0.0, m1_) - m1_;
        width_ = s1_;
        return;
    }
    kind_ = Kind::gauss_two;
    m2_ = y.m;
    s2_ = y.s;
    log_z2_ = log_upper_normal_tail(-m2_ / s2_);
    width_ = std::hypot(s1_, s2_);
    // The convolution's top, which no closed form gives: log-concave, so
    // one search between 0 and well past both means finds it.
    const double reach = std::max(0.0, m1_) + std::max(0.0, m2_) + 10 * width_;
    const auto minus_log = [&](double l) { return -log_weight(l); };
    weight_top_ = boost::math::tools::brent_find_minima(minus_log, 0.0, reach, 30).first;
    // The density rises where the narrower term does, at the narrower
    // term's scale, which may lie far from its top and far below the
    // wider term's scale that the quadrature steps by.
    const double m_narrow = s1_ < s2_ ? m1_ : m2_, s_narrow = std::min(s1_, s2_);
    for (const double j : {-8.0, -2.0, 0.0, 2.0, 8.0})
        if (m_narrow + j * s_narrow > 0) rise_marks_.push_back(m_narrow + j * s_narrow);
}

double MeanLaw::lambda(double x) const {
    switch (kind_) {
        case Kind::lognormal_one:
        case Kind::lognormal_two:
            return shift_ + scale_ * std::exp(x);
        case Kind::gauss_one:
            return shift_ + m1_ + x;
        default:
            return shift_ + x;
    }
}

double MeanLaw::x_of_lambda(double l) const {
    switch (kind_) {
        case Kind::lognormal_one:
        case Kind::lognormal_two:
            return l > shift_ ? std::log((l - shift_) / scale_) : -std::numeric_limits<double>::infinity();
        case Kind::gauss_one:
            return l - shift_ - m1_;
        default:
            return l - shift_;
    }
}

double MeanLaw::x_lowest() const {
    switch (kind_) {
        case Kind::gauss_one:
            return -m1_;
        case Kind::gauss_two:
            return 0.0;
        default:
            return -std::numeric_limits<double>::infinity();
    }
}

// Two truncated Gaussians X and Y: the density of X + Y at u is the
// integral over x in [0, u] of phi_X(x) phi_Y(u - x), whose product is
// phi(u; m1 + m2, S) times a Gaussian in x of mean c and sd tau.
double MeanLaw::log_weight(double x) const {
    switch (kind_) {
        case Kind::gauss_one:
            return log_normal_density(x / s1_) - std::log(s1_) - log_z1_;
        case Kind::gauss_two: {
            const double u = x;
            if (u <= 0) return -std::numeric_limits<double>::infinity();
            // x's mean c and u - x's mean u - c, each written so that
            // nothing large cancels when one spread dwarfs the other: the
            // narrower term's end of [0, u], where the mass lies, keeps
            // its digits however far u lies out in the wider one
            const double v1 = s1_ * s1_, v2 = s2_ * s2_, v = v1 + v2;
            const double big_s = std::sqrt(v);
            const double tau = s1_ * s2_ / big_s;
            const double c = (m1_ * v2 + (u - m2_) * v1) / v;
            const double c_rest = (m2_ * v1 + (u - m1_) * v2) / v;
            return log_normal_density((u - m1_ - m2_) / big_s) - std::log(big_s) +
                   log_normal_between(-c / tau, c_rest / tau, u / tau) - log_z1_ - log_z2_;
        }
        default:
            return log_normal_density(x / s1_) - std::log(s1_);
    }
}

double MeanLaw::peak_width(double top) const {
    if (kind_ == Kind::gauss_one || kind_ == Kind::gauss_two) return std::min(width_, std::sqrt(std::max(1.0, top)));
    return std::min(width_, 1 / std::sqrt(std::max(1.0, top)));
}

std::vector<double> MeanLaw::marks_to_step_from(double top) const {
    if (kind_ == Kind::gauss_one || kind_ == Kind::gauss_two) return {};
    return {weight_top_, x_of_lambda(top)};
}

// lambda moves by d = s e^m about lambda0 to first order; ln P(n | .)
// shifts the density by d |n - lambda0| / lambda0 and narrows it by
// d^2 n / lambda0^2, a Poisson tail changes on the scale sqrt(lambda0).
bool MeanLaw::narrow_near(const std::vector<double>& marks) const {
    if (kind_ != Kind::lognormal_one || !(12 * s1_ <= 0.01)) return false;
    const double lambda0 = shift_ + scale_, d = s1_ * scale_;
    if (!(lambda0 > 0)) return false;
    for (const double n : marks) {
        if (!(d * std::fabs(n - lambda0) / lambda0 <= 1)) return false;
        if (!(d * d * std::max(n, 1.0) / (lambda0 * lambda0) <= 0.1)) return false;
        if (!(d <= 0.05 * std::sqrt(lambda0) + 1e-3)) return false;
    }
    return true;
}

MeanLaw MeanLaw::inner_at(double v) const {
    MeanLaw inner = *this;
    inner.kind_ = Kind::lognormal_one;
    const LogSpread log = log_spread(b_spread_.mean, b_spread_.sigma);
    inner.shift_ = shift_ + scale_ * std::exp(v);
    inner.scale_ = std::exp(log.mean);
    inner.m1_ = log.mean;
    inner.s1_ = log.sigma;
    inner.weight_top_ = 0;
    inner.width_ = log.sigma;
    return inner;
}

}  // namespace fc::nuisance
