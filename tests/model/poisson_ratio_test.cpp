// The closed forms the Poisson model stands on: at the tie mean of two
// counts their ratios are equal, wherever the counts lie from b and
// however large or small the numbers.

#include "model/poisson/ratio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using fc::poisson::log_ratio;
using fc::poisson::tie_mean;

TEST(PoissonRatio, CountsTieAtTheirTieMean) {
    struct Case {
        std::int64_t n0, n;
        double b;
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {0, 1, 0},           {3, 7, 0},           {0, 5, 2.5},         {1, 2, 2.5},  // one below b
        {5, 9, 2.5},         {9, 5, 2.5},         {4, 1, 2.5},                       // left and right of n0
        {1'000'000, 1'000'001, 1'000'000},        {10'000'000, 9'999'999, 0},        // large, adjacent
        {10'000'000, 10'005'000, 1},              {2, 3, tiny},        {2, 3, 1e-300},
        {10'000'000, 10'000'001, 9'999'999.5},    {0, 10'000'000, 1e7 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " n=" << c.n << " b=" << c.b);
        const double mu = tie_mean(c.n0, c.n, c.b);
        ASSERT_TRUE(std::isfinite(mu));
        ASSERT_GE(mu, 0);
        const double r0 = log_ratio(c.n0, mu, c.b), r = log_ratio(c.n, mu, c.b);
        // each ratio's rounding: its size and that of the mean's terms
        const double digits = 1e-12 * std::max({1.0, std::fabs(r0), (mu + c.b) * 1e-4});
        EXPECT_NEAR(r, r0, digits);
        // and the order changes there: a count above n0 ranks first just above it
        const double step = 1e-7 * std::max(1.0, mu);
        if (mu > step) {
            const bool above = c.n > c.n0;
            EXPECT_EQ(log_ratio(c.n, mu + step, c.b) > log_ratio(c.n0, mu + step, c.b), above);
            EXPECT_EQ(log_ratio(c.n, mu - step, c.b) > log_ratio(c.n0, mu - step, c.b), !above);
        }
    }
}

// Counts both at or below b tie at mu = 0, where all their ratios are 1.
TEST(PoissonRatio, CountsBelowTheBackgroundTieAtZero) {
    EXPECT_EQ(tie_mean(1, 3, 3.5), 0.0);
    EXPECT_EQ(log_ratio(2, 0, 3.5), 0.0);
    EXPECT_LT(log_ratio(4, 0, 3.5), 0.0);
}

}  // namespace

// Tails whose other side lies below the least double are exactly 0 or 1,
// for any count: Boost's incomplete gamma function overflowed at a large
// count and a tiny mean.
TEST(PoissonRatio, TailsBeyondTheLeastDoubleAreExact) {
    struct Case {
        std::int64_t k;
        double s;
        double at_most, at_least;
    };
    const Case cases[] = {
        {10000, 1e-300, 1.0, 0.0}, {10000, 5e-324, 1.0, 0.0}, {1, 1e-300, 1.0, 0.0},
        {0, 800.0, 0.0, 1.0},      {3, 2000.0, 0.0, 1.0},
    };
    for (const auto& [k, s, at_most, at_least] : cases) {
        EXPECT_EQ(fc::poisson::count_at_most(k, s), at_most) << "k " << k << " s " << s;
        EXPECT_EQ(fc::poisson::count_at_least(k + 1, s), at_least) << "k " << k << " s " << s;
    }
}
