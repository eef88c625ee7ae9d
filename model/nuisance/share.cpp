#include "model/nuisance/share.hpp"

#include "model/nuisance/lognormal_share.hpp"

#include <algorithm>
#include <cmath>

// For X a Gaussian (m, s) truncated at 0 and renormalised, completing the
// square in e^-x times its density gives
//   E[P(k | X)] = e^(-m + s^2/2) / Phi(m/s) * u_k,
// where k! u_k is the integral over x >= 0 of x^k times the Gaussian
// density of mean m' = m - s^2 and sd s:
//   u_0 = Phi(m'/s),  u_1 = m' u_0 + s phi(m'/s),
//   k u_k = m' u_(k-1) + s^2 u_(k-2).
// With m' >= 0 every term is positive and the recurrence runs forward,
// each step adding only its rounding. With m' < 0 its other solution
// outgrows u_k by e^(2 tau (sqrt k - sqrt j)) from step j on, tau =
// -m'/s: forward it would carry each step's rounding with it, but run
// backward from far enough out (Miller's way, on the ratios u_k / u_(k-1))
// the same factor damps every error, and the ratios come out to rounding.
// Forward is taken while that factor stays below e^4, backward past it.

namespace fc::nuisance {

namespace {

// The growth of the rounding allowed forward: e^4, some 1e-14 of a term.
constexpr double largest_growth_exponent = 4;

// Backward, a start whose error is damped below e^-40 (4e-18), and at
// least a few dozen steps beyond the last ratio wanted; no more steps than
// this are taken.
constexpr double damping_exponent = 40;
constexpr double most_backward_steps = 4e6;
constexpr Count least_backward_steps = 30;

}  // namespace

Share::Share(const Term& term, Count reach) {
    if (!term.spread) {
        way_ = Way::fixed;
        value_ = term.value;
        return;
    }
    if (term.lognormal) {
        way_ = Way::lognormal;
        log_median_ = term.log_scale + term.m;
        s_ = term.s;
        logs_ = log_lognormal_shares(std::max<Count>(reach, 1), log_median_, s_);
        return;
    }
    const double m = term.m;
    s_ = term.s;
    m1_ = m - s_ * s_;
    tau_ = -m1_ / s_;
    const double log_z = log_upper_normal_tail(-m / s_);
    // e^(-m + s^2/2) Phi(-tau), written where both factors are far out as
    // e^(-m^2 / 2 s^2) (Phi(-tau) e^(tau^2/2)), which keeps its digits
    log_zero_ = tau_ > 0 ? -0.5 * (m / s_) * (m / s_) - log_z + log_upper_normal_tail_scaled(tau_)
                         : -m + 0.5 * s_ * s_ - log_z + log_upper_normal_tail(tau_);
    const double reach_root = std::sqrt(static_cast<double>(std::max<Count>(reach, 1)));
    way_ = tau_ <= 0 || 2 * tau_ * reach_root <= largest_growth_exponent ? Way::forward : Way::backward;
    if (way_ == Way::backward) find_ratios(std::max<Count>(reach, 1));
}

bool Share::next(double* log_p) {
    const Count k = k_++;
    switch (way_) {
        case Way::fixed:
            return fixed(k, log_p);
        case Way::forward:
            return forward(k, log_p);
        case Way::backward:
            return backward(k, log_p);
        case Way::lognormal:
            return lognormal(k, log_p);
        default:
            return false;
    }
}

// ln P(k | value) = ln P(k - 1 | value) + ln value - ln k, from ln P(0) =
// -value: a logarithm a step where the closed form takes two, and the
// steps' rounding below 1e-13 of the result by k = 400.
bool Share::fixed(Count k, double* log_p) {
    if (k == 0) {
        log_value_ = std::log(value_);
        last_ = -value_;
    } else {
        last_ += log_value_ - std::log(static_cast<double>(k));
    }
    *log_p = last_;
    return true;
}

// The terms divided by u_0, scaled back to 1 before they near the ends of
// the double range.
bool Share::forward(Count k, double* log_p) {
    if (tau_ > 0 && 2 * tau_ * std::sqrt(static_cast<double>(k)) > largest_growth_exponent) {
        way_ = Way::none;
        return false;
    }
    if (k == 0) {
        last_ = 1;
        *log_p = log_zero_;
        return true;
    }
    // u_1 / u_0 = m' + s phi(tau) / Phi(-tau)
    const double next = k == 1 ? m1_ + s_ * std::exp(log_normal_density(tau_) - log_upper_normal_tail(tau_))
                               : (m1_ * last_ + s_ * s_ * before_) / static_cast<double>(k);
    if (!(next > 0)) {
        way_ = Way::none;
        return false;
    }
    before_ = last_;
    last_ = next;
    const double log_last = std::log(last_);
    *log_p = log_zero_ + scale_ + log_last;
    if (std::fabs(log_last) > 300) {
        before_ /= last_;
        last_ = 1;
        scale_ += log_last;
    }
    return true;
}

bool Share::backward(Count k, double* log_p) {
    if (k == 0) {
        *log_p = log_zero_;
        return true;
    }
    if (static_cast<std::size_t>(k) >= ratios_.size()) find_ratios(2 * k);
    if (way_ == Way::none) return false;
    sum_ += std::log(ratios_[static_cast<std::size_t>(k)]);
    *log_p = log_zero_ + sum_;
    return true;
}

// No recurrence in k: each term is its own integral (lognormal_share.cpp).
bool Share::lognormal(Count k, double* log_p) {
    const auto index = static_cast<std::size_t>(k);
    const auto v = index < logs_.size() ? (std::isnan(logs_[index]) ? std::nullopt : std::optional(logs_[index]))
                                        : log_lognormal_share(k, log_median_, s_);
    if (!v) {
        way_ = Way::none;
        return false;
    }
    *log_p = *v;
    return true;
}

// ratio_(k-1) = s^2 / (k ratio_k - m'), from the ratio of the recurrence's
// smaller solution far out, where its start no longer shows.
void Share::find_ratios(Count through) {
    const double root = std::sqrt(static_cast<double>(through)) + 0.5 * damping_exponent / tau_;
    const double steps = root * root;
    if (!(steps <= most_backward_steps)) {
        way_ = Way::none;
        return;
    }
    // the damping above holds for large k; near the first few it is weaker
    const auto start = std::max(static_cast<Count>(std::ceil(steps)) + 1, through + least_backward_steps);
    const double v = s_ * s_;
    const double n = static_cast<double>(start);
    double ratio = (m1_ + std::sqrt(m1_ * m1_ + 4 * n * v)) / (2 * n);
    ratios_.assign(static_cast<std::size_t>(through) + 1, 0.0);
    for (Count k = start; k >= 2; --k) {
        ratio = v / (static_cast<double>(k) * ratio - m1_);
        if (k - 1 <= through) ratios_[static_cast<std::size_t>(k - 1)] = ratio;
    }
}

}  // namespace fc::nuisance
