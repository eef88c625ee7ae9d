#include "model/nuisance/sideband.hpp"

#include "model/nuisance/law.hpp"
#include "model/poisson/ratio.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace fc::nuisance {

namespace {

constexpr double minus_infinity = -std::numeric_limits<double>::infinity();

// ln(e^a + e^b), either of them possibly -inf.
double log_add(double a, double b) {
    if (a < b) std::swap(a, b);
    if (b == minus_infinity) return a;
    return a + std::log1p(std::exp(b - a));
}

// The background count's law for j = 0..top: ln P(B = j), ln P(B <= j),
// and P(B >= j) (from j = 0, where it is 1). The terms follow
// P(B = j) / P(B = j - 1) = (j + m) / j (1 - p), each step a rounding;
// the upper tail is the regularised incomplete beta function at the top,
// and the terms below added to it, all positive.
struct BackgroundLaw {
    std::vector<double> log_p, log_at_most, at_least;

    BackgroundLaw(const Nuisance& u, Count top) {
        const double m = static_cast<double>(u.sideband), tau = u.tau;
        const double log_success = -std::log1p(1 / tau), log_failure = -std::log1p(tau);
        const auto size = static_cast<std::size_t>(top) + 1;
        log_p.resize(size);
        log_at_most.resize(size);
        at_least.resize(size + 1);
        log_p[0] = (m + 1) * log_success;
        for (std::size_t j = 1; j < size; ++j)
            log_p[j] = log_p[j - 1] + std::log((static_cast<double>(j) + m) / static_cast<double>(j)) + log_failure;
        double sum = minus_infinity;
        for (std::size_t j = 0; j < size; ++j) log_at_most[j] = sum = log_add(sum, log_p[j]);
        // P(B >= j) = 1 - I_p(m + 1, j) for j >= 1
        at_least[size] = boost::math::ibetac(m + 1, static_cast<double>(size), std::exp(log_success));
        for (std::size_t j = size; j-- > 1;) at_least[j] = at_least[j + 1] + std::exp(log_p[j]);
        at_least[0] = 1;
    }
};

// ln of the sum over k = 0..n of e^(f(k)), f concave in k (a sum of
// log-concave sequences' logs: the signal's Poisson terms and the
// background's terms or tails). Its top is found by bisection on f's
// steps, and the sum taken outward from it until the terms fall below
// e^-60 of the top (what is left, at most n such terms, lies below
// 1e-22 of the sum): a count of thousands costs its peak's width, not n.
template <class F>
double log_sum_concave(Count n, F f) {
    Count lo = 0, hi = n;
    while (lo < hi) {
        const Count mid = lo + (hi - lo) / 2;
        if (f(mid + 1) > f(mid)) lo = mid + 1;
        else hi = mid;
    }
    const double top = f(lo);
    if (top == minus_infinity) return top;
    constexpr double negligible = 60;
    double sum = 1;
    for (Count k = lo - 1; k >= 0; --k) {
        const double d = f(k) - top;
        if (d < -negligible) break;
        sum += std::exp(d);
    }
    for (Count k = lo + 1; k <= n; ++k) {
        const double d = f(k) - top;
        if (d < -negligible) break;
        sum += std::exp(d);
    }
    return top + std::log(sum);
}

// ln P(S = k | t), S ~ Poisson(t).
double log_signal(Count k, double t) {
    if (t <= 0) return k == 0 ? 0.0 : minus_infinity;
    return log_poisson(k, t);
}

// At a fixed signal mean t.
double log_probability_at(Count n, double t, const BackgroundLaw& b) {
    return log_sum_concave(n, [&](Count k) { return log_signal(k, t) + b.log_p[static_cast<std::size_t>(n - k)]; });
}

double log_at_most_at(Count k, double t, const BackgroundLaw& b) {
    return log_sum_concave(k, [&](Count i) { return log_signal(i, t) + b.log_at_most[static_cast<std::size_t>(k - i)]; });
}

// P(N >= c | t) = P(S >= c) + sum over k < c of P(S = k) P(B >= c - k).
// S's tail is taken whole, never cut to 0 where negligible: integrated
// over eff' the margin may be tiny everywhere, and a cut, a step of up to
// the negligible size, would lie above the quadrature's relative
// tolerance of it.
double at_least_at(Count c, double t, const BackgroundLaw& b) {
    if (c <= 0) return 1.0;
    const double below = log_sum_concave(c - 1, [&](Count k) {
        return log_signal(k, t) + std::log(b.at_least[static_cast<std::size_t>(c - k)]);
    });
    return std::min(1.0, poisson::count_at_least(c, t) + std::exp(below));
}

double margin_at(Count a, Count c, double t, const BackgroundLaw& b, const Level& level) {
    if (level.cl >= 0.5) {
        const double at_most_a = a < 0 ? 0.0 : std::exp(log_at_most_at(a, t, b));
        return at_most_a + at_least_at(c, t, b) - level.alpha;
    }
    double between = 0;
    for (Count n = a + 1; n < c; ++n) between += std::exp(log_probability_at(n, t, b));
    return level.cl - between;
}

// The law of the signal mean eff' mu alone: the background is the sums'.
MeanLaw signal_law(const Nuisance& u, double mu) {
    Nuisance signal = u;
    signal.b = 0;
    signal.b_sigma = 0;
    signal.sideband = 0;
    signal.tau = 0;
    return MeanLaw(signal, mu);
}

// Where the count's probability in the signal mean is largest.
double top_for(Count n, const Nuisance& u) {
    return std::max(0.0, static_cast<double>(n) - sideband_background_mean(u));
}

}  // namespace

double sideband_background_mean(const Nuisance& u) { return (static_cast<double>(u.sideband) + 1) / u.tau; }

double sideband_count_spread(const Nuisance& u) {
    return std::sqrt((static_cast<double>(u.sideband) + 1) * (1 + u.tau)) / u.tau;
}

double sideband_log_probability(Count n, double mu, const Nuisance& u) {
    const BackgroundLaw b(u, n);
    const MeanLaw law = signal_law(u, mu);
    if (law.fixed()) return log_probability_at(n, law.point(), b);
    return law.log_expectation([&](double t) { return log_probability_at(n, t, b); }, top_for(n, u));
}

double sideband_log_count_at_most(Count k, double mu, const Nuisance& u) {
    const BackgroundLaw b(u, k);
    const MeanLaw law = signal_law(u, mu);
    if (law.fixed()) return log_at_most_at(k, law.point(), b);
    return law.log_expectation([&](double t) { return log_at_most_at(k, t, b); }, top_for(k, u));
}

double sideband_count_at_most(Count k, double mu, const Nuisance& u) {
    const BackgroundLaw b(u, k);
    const MeanLaw law = signal_law(u, mu);
    const auto at_most = [&](double t) { return std::min(1.0, std::exp(log_at_most_at(k, t, b))); };
    if (law.fixed()) return at_most(law.point());
    return law.expectation(at_most, {top_for(k, u), static_cast<double>(k)});
}

double sideband_margin(Count a, Count c, double mu, const Nuisance& u, const Level& level) {
    const BackgroundLaw b(u, c);
    const MeanLaw law = signal_law(u, mu);
    if (law.fixed()) return margin_at(a, c, law.point(), b, level);
    const std::vector<double> marks{top_for(a, u), top_for(c, u), static_cast<double>(a), static_cast<double>(c)};
    if (level.cl >= 0.5) {
        // each tail on its own: smooth, within 0 and 1, as the expectation
        // asks
        const auto at_most_a = [&](double t) { return a < 0 ? 0.0 : std::min(1.0, std::exp(log_at_most_at(a, t, b))); };
        const auto at_least_c = [&](double t) { return at_least_at(c, t, b); };
        return law.expectation(at_most_a, marks) + law.expectation(at_least_c, marks) - level.alpha;
    }
    const auto between = [&](double t) { return std::clamp(level.cl - margin_at(a, c, t, b, level), 0.0, 1.0); };
    return level.cl - law.expectation(between, marks);
}

}  // namespace fc::nuisance
