#include "model/nuisance/nuisance.hpp"
#include "tests/model/nuisance_brute_force.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

using namespace fc;

namespace {

const Level ninety = level_with_content(0.9);

// ln of the integral of e^f over [lo, hi], composite Simpson with `parts`
// (even) intervals, each value taken less the largest so that a q near
// e^-400 keeps its digits.
double log_simpson(const std::function<double(double)>& f, double lo, double hi, int parts) {
    const double h = (hi - lo) / parts;
    std::vector<double> v(static_cast<std::size_t>(parts) + 1);
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i <= parts; ++i) top = std::max(top, v[static_cast<std::size_t>(i)] = f(lo + i * h));
    long double sum = 0;
    for (int i = 0; i <= parts; ++i) {
        const int weight = i == 0 || i == parts ? 1 : i % 2 ? 4 : 2;
        sum += weight * std::exp(static_cast<long double>(v[static_cast<std::size_t>(i)] - top));
    }
    return top + static_cast<double>(std::log(sum * h / 3));
}

// ln P(n | lambda), in long double: n ln lambda and lambda run to 1e4.
double log_poisson(int n, double lambda) {
    const long double l = lambda;
    return static_cast<double>(n * std::log(l) - l - std::lgamma(n + 1.0L));
}

// ln of E[e^g(X)] for X log-normal of mean `mean` and sd `sigma`, in
// v = ln X over `reach` sds of ln X each side; g itself when sigma is 0.
double log_expect(double mean, double sigma, const std::function<double(double)>& log_g, double reach, int parts) {
    if (sigma == 0) return log_g(mean);
    const double s = std::sqrt(std::log1p(sigma * sigma / (mean * mean)));
    const double m = std::log(mean) - s * s / 2;
    const double log_norm = -std::log(s * std::sqrt(2 * M_PI));
    return log_simpson([&](double v) { return log_g(std::exp(v)) - 0.5 * ((v - m) / s) * ((v - m) / s) + log_norm; },
                       m - reach * s, m + reach * s, parts);
}

struct Case {
    double b, b_sigma, eff, eff_sigma;
    int n;
    double mu;
};

// Both terms log-normal, from any case naming the four estimates.
template <class C>
Nuisance lognormal(const C& c) {
    Nuisance u;
    u.b = c.b;
    u.b_sigma = c.b_sigma;
    u.eff = c.eff;
    u.eff_sigma = c.eff_sigma;
    u.pdf = NuisancePdf::lognormal;
    return u;
}

}  // namespace

// q against Simpson's rule written out over ln of each quantity: one term
// over 45 of its sds (the mass of a count far in a tail lies 30 out) to
// 1e-12, two over 12 each to 1e-10. Far tails (q near e^-400, as far as
// a double holds q), counts far below a large background, spreads of ten
// times the estimate, and narrow ones.
TEST(NuisanceLogNormal, ProbabilityMatchesPlainQuadrature) {
    const Case one[] = {
        {3, 0.75, 1, 0, 0, 0},      {3, 0.75, 1, 0, 5, 2},      {3, 0.75, 1, 0, 30, 0.5},
        {600, 60, 1, 0, 0, 0},      {600, 60, 1, 0, 1, 0},      {1e4, 1e3, 1, 0, 400, 0},
        {1e3, 100, 1, 0, 300, 50},  {2, 20, 1, 0, 0, 0},        {2, 20, 1, 0, 3, 1},
        {2, 20, 1, 0, 100, 1},      {0.01, 0.1, 1, 0, 2, 0.5},  {10, 0.01, 1, 0, 12, 1},
        {0, 0, 1, 0.1, 0, 50},      {0, 0, 1, 0.1, 20, 1e-3},   {0, 0, 1, 10, 10, 3},
        {0, 0, 1, 0.5, 200, 150},   {4, 0, 1, 0.3, 7, 5},       {0, 0, 1e-3, 1e-4, 3, 2000},
    };
    double largest = 0;
    for (const Case& c : one) {
        const bool on_b = c.b_sigma > 0;
        const double log_plain =
            on_b ? log_expect(c.b, c.b_sigma, [&](double b) { return log_poisson(c.n, c.eff * c.mu + b); }, 45, 400000)
                 : log_expect(c.eff, c.eff_sigma, [&](double e) { return log_poisson(c.n, e * c.mu + c.b); }, 45, 400000);
        const double log_model = std::log(nuisance_probability(c.n, c.mu, lognormal(c)));
        const double off = std::expm1(log_model - log_plain);
        largest = std::max(largest, std::fabs(off));
        EXPECT_NEAR(off, 0.0, 1e-12) << "n " << c.n << " mu " << c.mu << " b " << c.b << " +- " << c.b_sigma
                                     << " eff " << c.eff << " +- " << c.eff_sigma << " ln q " << log_plain;
    }
    std::cout << "one term: largest relative difference " << largest << "\n";
    const Case two[] = {
        {3, 0.75, 1, 0.1, 5, 2},   {1, 0.25, 1, 0.1, 20, 10}, {10, 2.5, 0.5, 0.05, 0, 4},
        {2, 20, 1, 10, 3, 1},      {5, 1.25, 1, 0.1, 1, 8},   {1.8, 0.5, 0.42, 0.06, 3, 6},
    };
    largest = 0;
    for (const Case& c : two) {
        const double log_plain = log_expect(c.eff, c.eff_sigma, [&](double e) {
            return log_expect(c.b, c.b_sigma, [&](double b) { return log_poisson(c.n, e * c.mu + b); }, 12, 3000);
        }, 12, 3000);
        const double off = std::expm1(std::log(nuisance_probability(c.n, c.mu, lognormal(c))) - log_plain);
        largest = std::max(largest, std::fabs(off));
        EXPECT_NEAR(off, 0.0, 1e-10) << "n " << c.n << " mu " << c.mu << " b " << c.b << " +- " << c.b_sigma
                                     << " eff " << c.eff << " +- " << c.eff_sigma;
    }
    std::cout << "two terms: largest relative difference " << largest << "\n";
}

// Intervals with both terms log-normal against the plain construction
// (sorted R, a grid of mu with every change bisected), at the spreads the
// speed is measured at: sigma_b = 0.25 b, sigma_eff = 0.1.
TEST(NuisanceLogNormal, IntervalMatchesThePlainConstruction) {
    struct IntervalCase {
        brute_nuisance::Case c;
        int n0;
        double top, step;
    };
    const IntervalCase cases[] = {
        {{3, 0.75, 1, 0.1, true}, 5, 10, 0.1},
        {{1, 0.25, 1, 0.1, true}, 3, 8, 0.1},
    };
    for (const auto& [c, n0, top, step] : cases) {
        const brute_nuisance::Belt belt(c, 0.9, 60);
        const auto stretches = belt.stretches(n0, top, step);
        ASSERT_FALSE(stretches.empty()) << "n0 " << n0 << " b " << c.b;
        const Interval got = poisson_interval(n0, lognormal(c), ninety);
        std::cout << "n0 " << n0 << " b " << c.b << ": plain [" << stretches.front().first << ", "
                  << stretches.back().second << "], model [" << got.lower << ", " << got.upper << "]\n";
        EXPECT_NEAR(got.lower, stretches.front().first, 2e-6) << "n0 " << n0 << " b " << c.b;
        EXPECT_NEAR(got.upper, stretches.back().second, 2e-6) << "n0 " << n0 << " b " << c.b;
    }
}

// Two log-normal terms past the counts summed are integrated in two
// dimensions: n0 = 1e4 over b = 1e4 +- 1e3 took 20 s, and 1e4 +- 1e5 was
// refused only after 40 s. Both are refused before any work; below the
// bound, and with one log-normal term, such counts are answered.
TEST(NuisanceLogNormal, TwoTermsPastTheSummedCountsAreRefusedAtOnce) {
    const Level ninety = level_with_content(0.9);
    struct Case {
        std::int64_t n0;
        double b, b_sigma, eff_sigma;
        bool refused;
    };
    for (const Case& c : {Case{10000, 10000, 1000, 0.5, true}, Case{10000, 10000, 1e5, 10, true},
                          Case{4001, 10, 10, 0.1, true}, Case{20, 4500, 100, 0.1, true},
                          Case{10000, 10000, 1000, 0, false}, Case{10000, 0, 0, 0.5, false},
                          Case{20, 10, 2.5, 0.1, false}}) {
        const Nuisance u{c.b, c.b_sigma, 1, c.eff_sigma, NuisancePdf::lognormal};
        if (c.refused) {
            try {
                poisson_interval(c.n0, u, ninety, UpperEnd::raw);
                ADD_FAILURE() << c.n0 << " over " << c.b << " was answered";
            } catch (const std::domain_error& e) {
                EXPECT_NE(std::string(e.what()).find("up to 4000 counts"), std::string::npos) << e.what();
            }
        } else {
            const Interval in = poisson_interval(c.n0, u, ninety, UpperEnd::raw);
            EXPECT_LE(0, in.lower);
            EXPECT_LT(in.lower, in.upper);
        }
    }
}

// Shares are kept per thread for reuse; an answer must not depend on what
// the thread computed before it. Each interval is computed in a fresh
// thread, then again in one that has first computed its neighbours (the
// same background asked for with higher and lower counts).
TEST(NuisanceLogNormal, AnAnswerDoesNotDependOnWhatCameBefore) {
    const auto in_thread = [](const std::function<Interval()>& f) {
        Interval r{};
        std::thread t([&] { r = f(); });
        t.join();
        return r;
    };
    for (const double b : {0.5, 3.0, 8.0}) {
        Nuisance u;
        u.b = b;
        u.b_sigma = 0.25 * b;
        u.eff_sigma = 0.1;
        u.pdf = NuisancePdf::lognormal;
        for (const std::int64_t n0 : {2, 7}) {
            const Interval fresh = in_thread([&] { return poisson_interval(n0, u, ninety); });
            const Interval after = in_thread([&] {
                for (const std::int64_t other : {std::int64_t{20}, std::int64_t{0}, n0 + 1}) poisson_interval(other, u, ninety);
                return poisson_interval(n0, u, ninety);
            });
            EXPECT_EQ(fresh.lower, after.lower) << "n0 = " << n0 << ", b = " << b;
            EXPECT_EQ(fresh.upper, after.upper) << "n0 = " << n0 << ", b = " << b;
        }
    }
}
