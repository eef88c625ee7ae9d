#include "model/nuisance_count_sum.hpp"

#include "model/nuisance_law.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// For X a Gaussian (m, s) truncated at 0 and renormalised, completing the
// square in e^-x times its density gives
//   E[P(k | X)] = e^(-m + s^2/2) / Phi(m/s) * T_k / k!,
// where T_k is the integral over x >= 0 of x^k times the Gaussian density
// of mean m' = m - s^2 and sd s:
//   T_0 = Phi(m'/s),  T_1 = m' T_0 + s phi(m'/s),
//   T_k = m' T_(k-1) + (k - 1) s^2 T_(k-2).
// With m' >= 0 every term is positive and each step adds only its
// rounding. With m' < 0 the recurrence's other solution outgrows T_k by
// e^(2 tau (sqrt k - sqrt j)) from step j on, tau = -m'/s, and carries
// each step's rounding with it: the sum is taken only while that factor
// stays below e^4, and quadrature answers the rest.

namespace fc::nuisance {

namespace {

// Past this count the sum's n logarithms cost more than the quadrature.
constexpr Count largest_count_summed = 400;

// The growth of the rounding allowed: e^4, some 1e-14 of the result.
constexpr double largest_growth_exponent = 4;

using Logs = std::vector<double>;

// ln E[P(k | X)] for k = 0..n, X fixed at `value`.
Logs fixed_logs(double value, Count n) {
    Logs logs(static_cast<std::size_t>(n) + 1);
    for (Count k = 0; k <= n; ++k) logs[static_cast<std::size_t>(k)] = log_poisson(k, value);
    return logs;
}

// ln E[P(k | X)] for k = 0..n, X a truncated Gaussian (m, s); empty where
// the recurrence would lose digits. The recurrence runs on T_k / k!,
// scaled back to 1 whenever it nears the ends of the double range.
Logs spread_logs(double m, double s, Count n) {
    const double m1 = m - s * s;
    const double z = m1 / s;
    // n = 0 is held to n = 1's bound: Phi(m'/s) far out below would cancel
    // against e^(s^2/2) in the front
    if (z < 0 && -2 * z * std::sqrt(static_cast<double>(std::max<Count>(n, 1))) > largest_growth_exponent) return {};
    const double front = -m + 0.5 * s * s - log_upper_normal_tail(-m / s);
    Logs logs(static_cast<std::size_t>(n) + 1);
    const double log_t0 = log_upper_normal_tail(-z);
    logs[0] = front + log_t0;
    double before = std::exp(log_t0);  // T_0
    if (n == 0) return logs;
    double last = m1 * before + s * std::exp(log_normal_density(z));  // T_1
    if (!(last > 0)) return {};
    double scale = 0;  // ln of what the two kept terms were divided by
    logs[1] = front + std::log(last);
    const double v = s * s;
    for (Count k = 2; k <= n; ++k) {
        const double next = (m1 * last + v * before) / static_cast<double>(k);
        if (!(next > 0)) return {};
        before = last;
        last = next;
        const double log_last = std::log(last);
        logs[static_cast<std::size_t>(k)] = front + scale + log_last;
        if (std::fabs(log_last) > 300) {
            before /= last;
            last = 1;
            scale += log_last;
        }
    }
    return logs;
}

// The term's logs, or empty where they are not taken.
Logs term_logs(const Spread& spread, double scale, Count n) {
    const Term term = term_of(spread, scale);
    if (!term.spread) return fixed_logs(term.value, n);
    return spread_logs(term.m, term.s, n);
}

// ln of sum over k of e^(a_k + g_(n-k)).
double log_convolution(const Logs& a, const Logs& g, Count n) {
    double top = -std::numeric_limits<double>::infinity();
    for (Count k = 0; k <= n; ++k)
        top = std::max(top, a[static_cast<std::size_t>(k)] + g[static_cast<std::size_t>(n - k)]);
    if (!std::isfinite(top)) return top;
    double sum = 0;
    for (Count k = 0; k <= n; ++k)
        sum += std::exp(a[static_cast<std::size_t>(k)] + g[static_cast<std::size_t>(n - k)] - top);
    return top + std::log(sum);
}

}  // namespace

std::optional<double> log_probability_by_sum(Count n, double mu, const Nuisance& nuisance) {
    if (nuisance.pdf != NuisancePdf::gauss || n > largest_count_summed) return std::nullopt;
    const Logs signal = term_logs({nuisance.eff, nuisance.eff_sigma, nuisance.pdf}, mu, n);
    if (signal.empty()) return std::nullopt;
    const Logs background = term_logs({nuisance.b, nuisance.b_sigma, nuisance.pdf}, 1.0, n);
    if (background.empty()) return std::nullopt;
    return log_convolution(signal, background, n);
}

}  // namespace fc::nuisance
