// The CLs and flat-prior Bayesian upper limits against plain direct
// summation of Poisson probabilities and a plain integral of the
// posterior, against each other (the same number computed two ways), and
// over the whole domain.

#include "model/limits/bayes_flat.hpp"
#include "model/limits/cls.hpp"

#include <boost/math/special_functions/gamma.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace {

using fc::bayes_flat_upper_limit;
using fc::cls_upper_limit;
using fc::level_with_content;

double tolerance(double end) { return 1e-9 * std::max(1.0, end); }

// P(N <= n0 | s), term by term in long double.
long double summed_count_at_most(std::int64_t n0, long double s) {
    long double term = std::exp(-s), sum = term;
    for (std::int64_t k = 1; k <= n0; ++k) {
        term *= s / k;
        sum += term;
    }
    return sum;
}

// CLs(mu) = 1 - cl, bisected on the summed tails.
double summed_cls_limit(std::int64_t n0, double b, double cl) {
    const long double at_b = summed_count_at_most(n0, b), alpha = 1.0L - cl;
    long double lo = 0, hi = 1;
    while (summed_count_at_most(n0, b + hi) / at_b > alpha) hi *= 2;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        (summed_count_at_most(n0, b + mid) / at_b > alpha ? lo : hi) = mid;
    }
    return static_cast<double>((lo + hi) / 2);
}

// The posterior's mass of mu in [0, top] for the density (mu + b)^n0
// e^-mu, by Simpson's rule on a fine grid.
long double posterior_integral(std::int64_t n0, double b, long double top) {
    const int steps = 20000;
    const long double h = top / steps;
    const auto f = [&](long double mu) { return std::pow(mu + b, static_cast<long double>(n0)) * std::exp(-mu); };
    long double sum = f(0) + f(top);
    for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4 : 2) * f(i * h);
    return sum * h / 3;
}

struct Case {
    std::int64_t n0;
    double b, cl;
};

const Case summed_cases[] = {
    {0, 0, 0.9},  {1, 0, 0.9},   {2, 0, 0.9},    {0, 3, 0.9},     {2, 3, 0.9},    {5, 0.5, 0.95},
    {0, 7, 0.68}, {10, 3, 0.99}, {3, 12.5, 0.9}, {40, 25, 0.95},  {1, 1e-300, 0.9}, {0, 40, 0.999999},
    {7, 2, 1e-6}, {25, 60, 0.5}, {60, 10, 0.9},  {2, 3, 1 - 1e-9},
};

TEST(UpperLimits, AgreeWithDirectSummation) {
    double worst_cls = 0, worst_bayes = 0;
    for (const Case& c : summed_cases) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const double expected = summed_cls_limit(c.n0, c.b, c.cl);
        const double cls = cls_upper_limit(c.n0, c.b, level_with_content(c.cl));
        const double bayes = bayes_flat_upper_limit(c.n0, c.b, level_with_content(c.cl));
        EXPECT_NEAR(cls, expected, tolerance(expected));
        EXPECT_NEAR(bayes, expected, tolerance(expected));
        worst_cls = std::max(worst_cls, std::fabs(cls - expected) / std::max(1.0, expected));
        worst_bayes = std::max(worst_bayes, std::fabs(bayes - expected) / std::max(1.0, expected));
    }
    std::cout << "largest difference from direct summation: CLs " << worst_cls << ", Bayes " << worst_bayes
              << " (relative above 1)\n";
}

// The Bayesian limit's own definition: the posterior below it holds cl
// (to the rule's accuracy, which moves the limit by less than 1e-9).
TEST(UpperLimits, BayesianLimitHoldsTheLevelOfThePosterior) {
    for (const Case& c : {Case{0, 0, 0.9}, Case{2, 3, 0.9}, Case{4, 1.5, 0.95}, Case{9, 6, 0.6827}}) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const double up = bayes_flat_upper_limit(c.n0, c.b, level_with_content(c.cl));
        const long double whole = posterior_integral(c.n0, c.b, 80);
        EXPECT_NEAR(static_cast<double>(posterior_integral(c.n0, c.b, up) / whole), c.cl, 1e-10);
    }
}

TEST(UpperLimits, KnownValues) {
    const double bayes90[] = {2.302585, 3.889720, 5.322320};
    for (std::int64_t n0 = 0; n0 <= 2; ++n0)
        EXPECT_NEAR(bayes_flat_upper_limit(n0, 0, level_with_content(0.9)), bayes90[n0], 1e-6) << n0;
    EXPECT_NEAR(cls_upper_limit(0, 0, level_with_content(0.95)), -std::log(0.05), 1e-12);
    // With no count seen, CLs and the flat prior forget the background.
    for (const double b : {0.0, 3.0, 1e4, 1e7})
        EXPECT_NEAR(cls_upper_limit(0, b, level_with_content(0.9)), std::log(10.0), 1e-12) << b;
}

// Where no summation reaches, the two ways of computing the same number
// must still agree, and the limit must behave: no smaller for a larger
// count, no larger for a larger background.
TEST(UpperLimits, WholeDomainTwoWaysAgree) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (const std::int64_t n0 : {0LL, 1LL, 30LL, 1000LL, 99'000LL, 9'999'999LL, 10'000'000LL})
        for (const double b : {0.0, tiny, 0.5, 1000.0, 1e5, 1e7 - 0.5, 1e7})
            for (const double cl : {1e-300, 1e-12, 0.6827, 0.9, 1 - 1e-12}) {
                SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl);
                const double cls = cls_upper_limit(n0, b, level_with_content(cl));
                const double bayes = bayes_flat_upper_limit(n0, b, level_with_content(cl));
                EXPECT_TRUE(std::isfinite(cls));
                EXPECT_GT(cls, 0);
                EXPECT_NEAR(bayes, cls, tolerance(cls));
            }
}

// Past where a summation in long double reaches, the limit still solves
// its equation: Q(n0 + 1, b + mu) / Q(n0 + 1, b) = 1 - cl changes side
// within the promised accuracy, with Q in long double (whose range holds
// the tails that underflow a double, far above n0).
TEST(UpperLimits, LargeCountsSolveTheirEquation) {
    for (const Case& c : {Case{10'000'000, 10'000'000, 0.9}, Case{10'000'000, 0, 0.95}, Case{1000, 5000, 0.9},
                          Case{99'000, 100'000, 1e-6}, Case{20, 2000, 0.99}, Case{1'000'000, 1'050'000, 0.6827}}) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const long double a = c.n0 + 1;
        const long double at_b = c.b == 0 ? 1.0L : boost::math::gamma_q(a, static_cast<long double>(c.b));
        const auto cls = [&](long double mu) { return boost::math::gamma_q(a, c.b + mu) / at_b; };
        for (const double up : {cls_upper_limit(c.n0, c.b, level_with_content(c.cl)),
                                bayes_flat_upper_limit(c.n0, c.b, level_with_content(c.cl))}) {
            EXPECT_GT(cls(up - tolerance(up)), 1.0L - c.cl);
            EXPECT_LT(cls(up + tolerance(up)), 1.0L - c.cl);
        }
    }
}

// A signal of a few units in the last place of b: 1e-12 of probability
// moves the limit of n0 = b = 1e7 by 4e-9, which b + mu rounds to 1.9e-9
// steps. To first order mu = -ln(1 - cl) P(N <= n0 | b) / P(n0 | b),
// with the tails in long double; both limits must keep mu's own digits.
TEST(UpperLimits, SignalFarBelowTheBackgroundsLastPlace) {
    for (const Case& c : {Case{10'000'000, 1e7, 1e-12}, Case{9'999'000, 1e7 - 0.5, 1e-13}, Case{5'000'000, 5e6 + 2000, 1e-12}}) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const long double a = c.n0 + 1, b = c.b;
        const long double rate = boost::math::gamma_p_derivative(a, b) / boost::math::gamma_q(a, b);
        const double expected = static_cast<double>(-std::log1p(-static_cast<long double>(c.cl)) / rate);
        EXPECT_NEAR(cls_upper_limit(c.n0, c.b, level_with_content(c.cl)), expected, 1e-4 * expected);
        EXPECT_NEAR(bayes_flat_upper_limit(c.n0, c.b, level_with_content(c.cl)), expected, 1e-4 * expected);
    }
}

TEST(UpperLimits, MonotoneInCountAndBackground) {
    const auto level = level_with_content(0.9);
    for (const double b : {0.0, 2.5, 50.0, 5e6}) {
        double previous = 0;
        for (std::int64_t n0 : {0, 1, 2, 5, 20, 100, 1000, 100000, 10000000}) {
            const double up = cls_upper_limit(n0, b, level);
            EXPECT_GE(up, previous) << "n0=" << n0 << " b=" << b;
            previous = up;
        }
    }
    for (const std::int64_t n0 : {0, 3, 1000, 10000000}) {
        double previous = INFINITY;
        for (const double b : {0.0, 1.0, 3.0, 100.0, 1e4, 1e6, 1e7}) {
            const double up = bayes_flat_upper_limit(n0, b, level);
            EXPECT_LE(up, previous + tolerance(previous)) << "n0=" << n0 << " b=" << b;
            previous = up;
        }
    }
}

TEST(UpperLimits, RefuseOutsideTheDomain) {
    const auto level = level_with_content(0.9);
    for (const auto limit : {&cls_upper_limit, &bayes_flat_upper_limit}) {
        EXPECT_THROW(limit(-1, 3, level), std::domain_error);
        EXPECT_THROW(limit(10'000'001, 3, level), std::domain_error);
        EXPECT_THROW(limit(2, -1e-300, level), std::domain_error);
        EXPECT_THROW(limit(2, 1.0000001e7, level), std::domain_error);
        EXPECT_THROW(limit(2, NAN, level), std::domain_error);
        EXPECT_THROW(limit(2, INFINITY, level), std::domain_error);
        for (const double cl : {0.0, 1.0, double(NAN), -0.5})
            EXPECT_THROW(limit(2, 3, level_with_content(cl)), std::domain_error) << cl;
    }
}

}  // namespace
