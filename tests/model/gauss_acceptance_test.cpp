// The Gaussian acceptance interval over its whole domain: for every mu >= 0
// and level it holds cl, and its two ends have the same likelihood ratio.
// Both are checked in long double from the ends alone (the ratios equal
// to 1e-12 relative, or to the rounding of the ends to doubles), so that neither the
// model's tails nor its formulas for the ends are taken on trust; long
// double's range also holds the square of a subnormal mu.

#include "model/gauss/gauss.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using fc::acceptance_interval;
using fc::level_with_content;

long double lower_tail(long double t) { return 0.5L * std::erfc(-t / std::sqrt(2.0L)); }

// P(x < x1 or x > x2 | mu), with no cancellation near either end.
long double left_out(double mu, const fc::Acceptance& a) {
    const long double below = std::isinf(a.x1) ? 0.0L : lower_tail(static_cast<long double>(a.x1) - mu);
    return below + lower_tail(static_cast<long double>(mu) - a.x2);
}

// -log R(x): mu^2 / 2 - x mu below zero, (x - mu)^2 / 2 above.
long double minus_log_ratio(long double x, long double mu) {
    if (x < 0) return mu * mu / 2 - x * mu;
    return (x - mu) * (x - mu) / 2;
}

// How far -log R can move when x is rounded to a double: a few of its
// ulps times the slope there.
long double rounding_of(double x, double mu) {
    const long double slope = x < 0 ? mu : std::fabs(static_cast<long double>(x) - mu);
    const double ulp = std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
    return 2 * slope * ulp;
}

constexpr double tiny = std::numeric_limits<double>::denorm_min();
const double means[] = {0, tiny, 3 * tiny, 1e-320, 1e-310, std::numeric_limits<double>::min(), 1e-300, 1e-200,
                        1e-50, 1e-30, 1e-20, 1e-15, 1e-12, 1e-8, 1e-4, 0.01, 0.3, 0.5, 1, 1.2, 1.6448, 1.645, 2,
                        2.5, 3, 6, 40, 1000};
const double levels[] = {1e-9, 0.01, 0.1, 0.3, 0.4999999, 0.5, 0.5000001, 0.6826894921370859, 0.9, 0.95, 0.99,
                         0.999999, 1 - 1e-9};

TEST(GaussAcceptance, HoldsTheLevelWithEqualRatiosAtEveryMean) {
    for (const double cl : levels)
        for (const double mu : means) {
            SCOPED_TRACE(::testing::Message() << "cl=" << cl << " mu=" << mu);
            const fc::Level level = level_with_content(cl);
            const fc::Acceptance a = acceptance_interval(mu, level);
            ASSERT_LE(a.x1, a.x2);
            EXPECT_GE(a.x2, mu);
            EXPECT_NEAR(static_cast<double>(left_out(mu, a)), level.alpha, 1e-12);
            if (mu == 0) continue;  // every x <= 0 has R = 1 there
            const long double upper = minus_log_ratio(a.x2, mu);
            if (std::isinf(a.x1)) {
                // Only where the exact end lies beyond the largest double.
                EXPECT_GT(upper / mu - static_cast<long double>(mu) / 2, std::numeric_limits<double>::max());
                continue;
            }
            const long double lower = minus_log_ratio(a.x1, mu);
            EXPECT_LE(std::fabs(lower - upper), 1e-12L * upper + rounding_of(a.x1, mu) + rounding_of(a.x2, mu))
                << a.x1 << " " << a.x2 << ": -log R " << static_cast<double>(lower) << " and "
                << static_cast<double>(upper);
        }
}

// Means spread over every binade from the subnormals to 10, at levels
// spread over (0, 1).
TEST(GaussAcceptance, HoldsTheLevelOverRandomMeansAndLevels) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> exponent(-323.5, 1);
    std::uniform_real_distribution<double> content(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const double mu = std::pow(10.0, exponent(random)), cl = content(random);
        if (!(cl > 0)) continue;
        SCOPED_TRACE(::testing::Message() << "cl=" << cl << " mu=" << mu);
        const fc::Level level = level_with_content(cl);
        const fc::Acceptance a = acceptance_interval(mu, level);
        ASSERT_NEAR(static_cast<double>(left_out(mu, a)), level.alpha, 1e-12);
        if (std::isinf(a.x1)) continue;
        const long double upper = minus_log_ratio(a.x2, mu), lower = minus_log_ratio(a.x1, mu);
        ASSERT_LE(std::fabs(lower - upper), 1e-12L * upper + rounding_of(a.x1, mu) + rounding_of(a.x2, mu));
    }
}

// Below 50 % the interval of a tiny mu tends to the limit at mu = 0,
// [-q, 0] with Phi(-q) = 0.5 - cl, from the subnormals up.
TEST(GaussAcceptance, SmallMeansTendToTheLimitAtZero) {
    for (const double cl : {0.01, 0.3, 0.45})
        for (const double mu : {tiny, 1e-300, 1e-50, 1e-30, 1e-20}) {
            SCOPED_TRACE(::testing::Message() << "cl=" << cl << " mu=" << mu);
            const fc::Acceptance limit = acceptance_interval(0, level_with_content(cl));
            const fc::Acceptance a = acceptance_interval(mu, level_with_content(cl));
            EXPECT_NEAR(static_cast<double>(lower_tail(limit.x1)), 0.5 - cl, 1e-15);
            EXPECT_NEAR(a.x1, limit.x1, 1e-6);
            EXPECT_LT(a.x2, 1e-6);
        }
}

// From mu = z((1 + cl) / 2) on, the central interval as rounded.
TEST(GaussAcceptance, CentralForLargeMeans) {
    for (const double cl : {0.3, 0.9})
        for (const double mu : {1e6, 2.1e17, 1e300, std::numeric_limits<double>::max()}) {
            const double z = fc::central_half_width(level_with_content(cl));
            const fc::Acceptance a = acceptance_interval(mu, level_with_content(cl));
            EXPECT_EQ(a.x1, mu - z) << cl << " " << mu;
            EXPECT_EQ(a.x2, mu + z) << cl << " " << mu;
        }
}

}  // namespace
