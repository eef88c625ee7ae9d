#pragma once

// The expectations of MeanLaw (model/nuisance/law.hpp): adaptive
// Gauss-Kronrod quadrature over a window of x outside which the integrand
// is negligible, split at every point where it may peak or turn, so that
// a narrow Poisson peak in a wide pdf (or the reverse) is never stepped
// over. Internal to the model.

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace fc::nuisance {

namespace quadrature {

// Beyond the window the integrand is below e^-46 (1e-20) of its top and
// falling: what lies there cannot show in a double.
inline constexpr double negligible_log = 46;
inline constexpr double tolerance = 1e-13;

// A log integrand whose top lies at L carries the rounding of some ulps
// of |L| into every value of f: far in a tail, where ln q runs to -1e6,
// that is 1e-10 of f, and q is known to that (ln q to 1e-16 of itself),
// no better. The tolerance there is the rounding's, not a goal no sum of
// such values can meet.
inline double tolerance_at(double log_top) {
    return std::max(tolerance, 8 * std::numeric_limits<double>::epsilon() * std::fabs(log_top));
}
inline constexpr unsigned max_depth = 16;

// One Gauss-Kronrod rule over [lo, hi], with its error estimate.
// Boost's error estimate is that of the embedded Gauss rule, far above
// the Kronrod rule's own, and for [-1, 1]. Scaled here, and taken the
// QUADPACK way, L1 min(1, (200 |K - G| / L1)^1.5), which follows the
// Kronrod rule's faster convergence; within rounding of L1 it is zero.
template <class F>
double rule(F f, double lo, double hi, double* error) {
    double l1 = 0, gauss_error = 0;
    const double r = boost::math::quadrature::gauss_kronrod<double, 21>::integrate(f, lo, hi, 0, 0.0, &gauss_error, &l1);
    gauss_error *= 0.5 * (hi - lo);
    *error = l1 > 0 ? l1 * std::min(1.0, std::pow(200 * gauss_error / l1, 1.5)) : 0.0;
    if (*error <= 1e-14 * l1) *error = 0;
    return r;
}

// Halves [lo, hi], whose rule gave `value` with `error`, until each
// part's error is within its share of abs_tol: a tolerance on the whole
// integral, so that the parts where f is negligible are not refined for
// digits nobody sees. Where the integrand's own rounding sits above the
// tolerance (a log density of hundreds carries 1e-13 of noise into f),
// halving would go on to 2^depth rules without meeting it: past the
// budget the integral is refused, not answered from noise.
struct Budget {
    long rules_left;
};

inline constexpr long rules_per_integral = 32768;

template <class F>
double refine(F f, double lo, double hi, double value, double error, double abs_tol, unsigned depth, Budget& budget) {
    if (error <= abs_tol || depth == 0) return value;
    budget.rules_left -= 2;
    if (budget.rules_left < 0)
        throw std::domain_error("q(n | mu) cannot be integrated to its tolerance here: the integrand's rounding "
                                "lies above it (an extreme level or spread)");
    const double mid = lo + 0.5 * (hi - lo);
    double left_error = 0, right_error = 0;
    const double left = rule(f, lo, mid, &left_error);
    const double right = rule(f, mid, hi, &right_error);
    return refine(f, lo, mid, left, left_error, 0.5 * abs_tol, depth - 1, budget) +
           refine(f, mid, hi, right, right_error, 0.5 * abs_tol, depth - 1, budget);
}

struct Window {
    double lo, hi;     // the range integrated
    double top;        // where the integrand is largest (or nearly)
    double log_top;    // its log there
    std::vector<double> splits;  // inside the window, sorted
};

// The top of logf between lo and hi, which holds it, searched in units of
// `width` from lo, so that a peak far narrower than its own position is
// still found to a fraction of its width.
template <class LogF>
double top_between(LogF logf, double lo, double hi, double width) {
    if (!(hi > lo)) return lo;
    const auto minus = [&](double y) { return -logf(lo + y * width); };
    return lo + width * boost::math::tools::brent_find_minima(minus, 0.0, (hi - lo) / width, 24).first;
}

// The window of a function given by its log, largest at `top` (or near
// it) and monotone beyond `top` and the marks (log-concave functions are;
// so is a product of two unimodal factors whose tops are the marks).
// Steps out, doubling from `width`, until logf falls negligible_log below
// the largest value seen. The window is split at the marks and at top
// plus and minus width times powers of 4, so that the quadrature meets a
// peak narrow beside the window at its own scale.
template <class LogF>
Window window_of(LogF logf, double lowest, double top, double width, std::vector<double> marks = {}) {
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](double x) { return !(std::isfinite(x) && x >= lowest); }),
                marks.end());
    top = std::max(top, lowest);
    Window w{top, top, top, logf(top), {}};
    const auto consider = [&](double x) {
        const double v = logf(x);
        if (v > w.log_top) {
            w.log_top = v;
            w.top = x;
        }
        return v;
    };
    double left = top, right = top;
    for (double x : marks) {
        consider(x);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    const double step = width > 0 ? width : 1.0;
    w.lo = lowest;
    for (double d = step; left - d > lowest; d *= 2) {
        if (consider(left - d) < w.log_top - negligible_log) {
            w.lo = left - d;
            break;
        }
    }
    for (double d = step;; d *= 2) {
        const double x = right + d;
        if (!std::isfinite(x) || consider(x) < w.log_top - negligible_log) {
            w.hi = x;
            break;
        }
    }
    w.splits = marks;
    w.splits.push_back(w.top);
    for (double d = step; w.top - d > w.lo; d *= 4) w.splits.push_back(w.top - d);
    for (double d = step; w.top + d < w.hi; d *= 4) w.splits.push_back(w.top + d);
    return w;
}

// The integral of f over the window, piece by piece between its splits
// and the extra ones given.
template <class F>
double integrate_window(F f, const Window& w, const std::vector<double>& extra = {}, double relative_tolerance = tolerance) {
    std::vector<double> points{w.lo, w.hi};
    for (double x : w.splits) points.push_back(x);
    for (double x : extra) points.push_back(x);
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](double x) { return !(x >= w.lo && x <= w.hi); }),
                 points.end());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const std::size_t pieces = points.size() - 1;
    std::vector<double> value(pieces), error(pieces);
    double size = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        value[i] = rule(f, points[i], points[i + 1], &error[i]);
        size += std::fabs(value[i]);
    }
    const double share = relative_tolerance * size / static_cast<double>(pieces);
    Budget budget{rules_per_integral};
    double sum = 0;
    for (std::size_t i = 0; i < pieces; ++i)
        sum += refine(f, points[i], points[i + 1], value[i], error[i], share, max_depth, budget);
    return sum;
}

// The trapezoid rule in z with step 1/2 over [-12, 12], for the normal
// density times a function whose log is near linear there (a Gaussian
// shifted by at most one): its error, about e^(-2 pi^2 / h^2) = e^-79, and
// the tails beyond, below 1e-24, leave the sum's rounding. Weights
// normalised to sum to 1.
struct NarrowNodes {
    static constexpr int count = 49;
    double z[count], log_w[count], w[count];
    NarrowNodes() {
        double sum = 0;
        for (int j = 0; j < count; ++j) {
            z[j] = 0.5 * (j - 24);
            w[j] = std::exp(-0.5 * z[j] * z[j]);
            sum += w[j];
        }
        for (int j = 0; j < count; ++j) {
            w[j] /= sum;
            log_w[j] = std::log(w[j]);
        }
    }
};

inline const NarrowNodes& narrow_nodes() {
    static const NarrowNodes nodes;
    return nodes;
}

}  // namespace quadrature

template <class LogH>
double MeanLaw::log_expectation(LogH log_h, double top) const {
    if (kind_ == Kind::point) return log_h(shift_);
    if (narrow_near({top})) {
        const auto& nodes = quadrature::narrow_nodes();
        double v[quadrature::NarrowNodes::count], largest = -std::numeric_limits<double>::infinity();
        for (int j = 0; j < nodes.count; ++j) largest = std::max(largest, v[j] = log_h(lambda(s1_ * nodes.z[j])) + nodes.log_w[j]);
        if (!std::isfinite(largest)) return largest;
        double sum = 0;
        for (int j = 0; j < nodes.count; ++j) sum += std::exp(v[j] - largest);
        return largest + std::log(sum);
    }
    if (kind_ == Kind::lognormal_two) {
        const double b_mean = b_spread_.mean;
        const auto log_f = [&](double v) { return log_weight(v) + inner_at(v).log_expectation(log_h, top); };
        const double v_top = top > b_mean ? std::log((top - b_mean) / scale_) : weight_top_;
        const double step = std::min(width_, 1 / std::sqrt(std::max(1.0, top)));
        const double peak = quadrature::top_between(log_f, std::min(weight_top_, v_top) - step, std::max(weight_top_, v_top) + step, step);
        const auto w = quadrature::window_of(log_f, x_lowest(), peak, step, {weight_top_, v_top});
        const auto f = [&](double v) { return std::exp(log_f(v) - w.log_top); };
        return w.log_top + std::log(quadrature::integrate_window(f, w, {}, quadrature::tolerance_at(w.log_top)));
    }
    const auto log_f = [&](double x) { return log_h(lambda(x)) + log_weight(x); };
    const double step = peak_width(top);
    const auto w = quadrature::window_of(log_f, x_lowest(), peak_of(log_f, top, step), step, marks_to_step_from(top));
    const auto f = [&](double x) { return std::exp(log_f(x) - w.log_top); };
    // split where the narrower of two Gaussian terms rises, if that lies
    // where the integrand counts (marks would stretch the window to it)
    return w.log_top + std::log(quadrature::integrate_window(f, w, rise_marks_, quadrature::tolerance_at(w.log_top)));
}

template <class LogF>
double MeanLaw::peak_of(LogF log_f, double top, double step) const {
    if (kind_ == Kind::gauss_one) {
        // n / l - 1 - (l - shift - m) / s^2 = 0, a quadratic in l
        const double n = top, v = s1_ * s1_;
        const double b = shift_ + m1_ - v;
        const double root = b >= 0 ? 0.5 * (b + std::sqrt(b * b + 4 * n * v))
                                   : 2 * n * v / (std::sqrt(b * b + 4 * n * v) - b);
        return std::max(0.0, (n == 0 ? b : root) - shift_) - m1_;
    }
    const double x_top = x_of_lambda(top);
    const double lo = std::isfinite(x_top) ? std::min(weight_top_, x_top) : weight_top_ - 10 * width_;
    const double hi = std::isfinite(x_top) ? std::max(weight_top_, x_top) : weight_top_;
    return quadrature::top_between(log_f, std::max(x_lowest(), lo - step), hi + step, step);
}

template <class H>
double MeanLaw::expectation(H h, const std::vector<double>& marks) const {
    if (kind_ == Kind::point) return h(shift_);
    if (narrow_near(marks)) {
        const auto& nodes = quadrature::narrow_nodes();
        double sum = 0;
        for (int j = 0; j < nodes.count; ++j) sum += nodes.w[j] * h(lambda(s1_ * nodes.z[j]));
        return sum;
    }
    std::vector<double> splits;
    if (kind_ == Kind::lognormal_two) {
        const double b_mean = b_spread_.mean;
        for (double m : marks)
            if (m > b_mean) splits.push_back(std::log((m - b_mean) / scale_));
        const auto w = quadrature::window_of([&](double v) { return log_weight(v); }, x_lowest(), weight_top_, width_);
        const auto f = [&](double v) { return inner_at(v).expectation(h, marks) * std::exp(log_weight(v) - w.log_top); };
        return std::exp(w.log_top) * quadrature::integrate_window(f, w, splits);
    }
    for (double m : marks) splits.push_back(x_of_lambda(m));
    splits.insert(splits.end(), rise_marks_.begin(), rise_marks_.end());
    const auto w = quadrature::window_of([&](double x) { return log_weight(x); }, x_lowest(), weight_top_, width_);
    const auto f = [&](double x) { return h(lambda(x)) * std::exp(log_weight(x) - w.log_top); };
    return std::exp(w.log_top) * quadrature::integrate_window(f, w, splits);
}

}  // namespace fc::nuisance
