// The Poisson model over its whole domain: every count and background up
// to 1e7 and every level strictly between 0 and 1 gets an interval; at
// large counts its ends are where the plain construction's membership
// changes; its acceptance sets are the plain construction's.

#include "model/gauss/gauss.hpp"
#include "model/poisson/poisson.hpp"

#include "tests/model/brute_force.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using fc::level_with_content;
using fc::poisson_interval;
using fc::UpperEnd;

TEST(PoissonDomain, EveryCornerGetsAnOrderedFiniteInterval) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (const std::int64_t n0 : {0LL, 1LL, 9'999'999LL, 10'000'000LL})
        for (const double b : {0.0, tiny, 1e-300, 0.5, 1e7 - 0.5, 1e7})
            for (const double cl : {1e-12, 0.9, 1 - 1e-12})
                for (const UpperEnd kind : {UpperEnd::raw, UpperEnd::fixed}) {
                    SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl
                                                      << " fixed=" << (kind == UpperEnd::fixed));
                    const fc::Interval got = poisson_interval(n0, b, level_with_content(cl), kind);
                    EXPECT_TRUE(std::isfinite(got.lower) && std::isfinite(got.upper));
                    EXPECT_GE(got.lower, 0);
                    EXPECT_LE(got.lower, got.upper);
                }
}

// Just inside an end n0 is accepted, just outside it is not.
TEST(PoissonDomain, LargeCountEndsAreWhereMembershipChanges) {
    struct Case {
        std::int64_t n0;
        double b, cl;
    };
    for (const Case c : {Case{1'000'000, 1'000'000, 0.9}, Case{1'000'000, 0, 0.95}, Case{2'005'000, 2'000'000, 0.9},
                         Case{300, 250.5, 0.99}, Case{10'000'000, 9'990'000, 0.6827}}) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const fc::Interval got = poisson_interval(c.n0, c.b, level_with_content(c.cl), UpperEnd::raw);
        const double du = 1e-6 * got.upper;
        EXPECT_TRUE(brute::member(c.n0, got.upper - du, c.b, c.cl));
        EXPECT_FALSE(brute::member(c.n0, got.upper + du, c.b, c.cl));
        if (got.lower > 0) {
            const double dl = 1e-6 * got.lower;
            EXPECT_TRUE(brute::member(c.n0, got.lower + dl, c.b, c.cl));
            EXPECT_FALSE(brute::member(c.n0, got.lower - dl, c.b, c.cl));
        }
    }
}

TEST(PoissonAcceptance, SetsAreThePlainConstructions) {
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> mean(1e-6, 40), background(0, 25), level(0.05, 0.995);
    for (int i = 0; i < 400; ++i) {
        const double mu = mean(random), b = i % 5 == 0 ? 0.0 : background(random), cl = level(random);
        SCOPED_TRACE(::testing::Message() << "mu=" << mu << " b=" << b << " cl=" << cl);
        const auto expected = brute::acceptance_set(mu, b, cl);
        ASSERT_EQ(expected.back() - expected.front() + 1, static_cast<std::int64_t>(expected.size()));
        const fc::CountRange got = fc::poisson_acceptance(mu, b, level_with_content(cl));
        EXPECT_EQ(got.n1, expected.front());
        EXPECT_EQ(got.n2, expected.back());
    }
}

// At mu = 0 every count up to b has R = 1: none ranks before another, so
// all of them are accepted together, whatever cl.
TEST(PoissonAcceptance, AtZeroEveryCountUpToTheBackgroundIsIn) {
    const fc::CountRange got = fc::poisson_acceptance(0, 3.5, level_with_content(0.3));
    EXPECT_EQ(got.n1, 0);
    EXPECT_EQ(got.n2, 3);
    const fc::CountRange none = fc::poisson_acceptance(0, 0, level_with_content(0.99));
    EXPECT_EQ(none.n1, 0);
    EXPECT_EQ(none.n2, 0);
}

// A background too small for mu / b to be a double is no background:
// the sets are those of b = 0 (the ratio of n = 0 once came out NaN, and
// the search for the set's end never stopped).
TEST(PoissonAcceptance, SubnormalBackgroundsGiveTheSetsOfNone) {
    for (const double b : {std::numeric_limits<double>::denorm_min(), 1e-310, 8.3095204052e-313})
        for (const double mu : {0.5, 1.0, 7.155212268981492})
            for (const double cl : {0.9, 0.999999, 1 - 0x1p-53}) {
                SCOPED_TRACE(::testing::Message() << "mu=" << mu << " b=" << b << " cl=" << cl);
                const fc::CountRange got = fc::poisson_acceptance(mu, b, level_with_content(cl));
                const fc::CountRange none = fc::poisson_acceptance(mu, 0, level_with_content(cl));
                EXPECT_EQ(got.n1, none.n1);
                EXPECT_EQ(got.n2, none.n2);
            }
}

TEST(PoissonAcceptance, MeansStopWhereBackgroundsDo) {
    const auto level = level_with_content(0.9);
    const fc::CountRange top = fc::poisson_acceptance(1e7, 1e7, level);
    EXPECT_LT(top.n1, 20'000'000);
    EXPECT_GT(top.n2, 20'000'000);
    EXPECT_THROW(fc::poisson_acceptance(1.0000001e7, 0, level), std::domain_error);
    EXPECT_THROW(fc::poisson_acceptance(-1e-300, 0, level), std::domain_error);
    EXPECT_THROW(fc::poisson_acceptance(NAN, 0, level), std::domain_error);
}

TEST(PoissonSensitivity, ReproducesThePublishedAverages) {
    const auto level = level_with_content(0.9);
    EXPECT_NEAR(fc::poisson_sensitivity(0, level), 2.44, 0.005);
    EXPECT_NEAR(fc::poisson_sensitivity(3, level), 4.42, 0.005);
}

// For a large background the counts are nearly Gaussian with sigma =
// sqrt(b), and the average upper end approaches sqrt(b) times the
// Gaussian belt's average upper limit for x ~ N(0, 1). The sum runs over
// counts on both sides of b, past the largest count a user may give.
TEST(PoissonSensitivity, LargeBackgroundsApproachTheGaussianAverage) {
    const auto level = level_with_content(0.9);
    double gauss_average = 0;
    const double step = 1e-3;
    for (double x = -9; x <= 9; x += step)
        gauss_average += step * std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI) * fc::upper_limit(x, level);
    for (const double b : {1e6, 1e7}) {
        SCOPED_TRACE(b);
        EXPECT_NEAR(fc::poisson_sensitivity(b, level) / std::sqrt(b), gauss_average, 2e-3 * gauss_average);
    }
}

}  // namespace
