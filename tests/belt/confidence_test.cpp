/*
 * Checks the confidence intervals of a measurement x0 against the acceptance intervals they come
 * from. Each test loops over `levels()`, or over `level_count` by index, and a fixed list of
 * measurements. It checks that the interval's ends sit where an acceptance interval ends at x0,
 * and that the interval is exactly the set of means accepting x0. It also checks the point where
 * the lower end leaves zero, values from an independent computation, the far-out linear ends and
 * the column layout of `belt_row`.
 */
#include "belt/levels.hpp"
#include "belt/levels.hpp"
#include "belt_test_support.hpp"
#include "known_values.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fcbelt;

// Measurements from well below zero, through zero, to far above it, so that intervals with a zero
// lower end and intervals with both ends positive are both reached.
const double measured[] = {-5.0, -3.0, -1.2, -0.01, 0.0, 0.3, 0.48, 1.0, 1.3, 2.0, 2.4, 3.1, 4.0, 6.0, 25.0};

// mu2 is the mean whose acceptance interval starts at x0, mu1 (when not
// zero) the one whose interval ends there.
TEST(Confidence, MeasuredValueSitsOnTheAcceptanceEnds) {
    for (const Level& level : levels()) {
        for (double x0 : measured) {
            const Interval interval = confidence_interval(x0, level);
            EXPECT_NEAR(acceptance_interval(interval.upper, level).x1, x0, 1e-9) << level.name << " x0=" << x0;
            // A lower end of zero meets no acceptance end at x0, so that end is checked only when
            // it is positive.
            if (interval.lower > 0) {
                EXPECT_NEAR(acceptance_interval(interval.lower, level).x2, x0, 1e-9) << level.name << " x0=" << x0;
            }
        }
    }
}

// The interval is exactly the set of mu whose acceptance interval holds x0.
TEST(Confidence, HoldsTheMeansThatAcceptTheMeasurement) {
    // Both ends count as inside, so a mean whose acceptance interval ends exactly at x0 still
    // accepts it.
    const auto accepts = [](double mu, double x0, const Level& level) {
        const Acceptance a = acceptance_interval(mu, level);
        return a.x1 <= x0 && x0 <= a.x2;
    };
    for (const Level& level : levels()) {
        for (double x0 : measured) {
            const Interval interval = confidence_interval(x0, level);
            // A step of 1e-6 either side of each end must flip `accepts`, which pins every end to
            // within 1e-6; the midpoint checks that the accepting means have no gap inside.
            const double step = 1e-6;
            EXPECT_TRUE(accepts(interval.upper - step, x0, level)) << level.name << " x0=" << x0;
            EXPECT_FALSE(accepts(interval.upper + step, x0, level)) << level.name << " x0=" << x0;
            EXPECT_TRUE(accepts(0.5 * (interval.lower + interval.upper), x0, level));
            if (interval.lower > 0) {
                EXPECT_TRUE(accepts(interval.lower + step, x0, level)) << level.name << " x0=" << x0;
                EXPECT_FALSE(accepts(interval.lower - step, x0, level)) << level.name << " x0=" << x0;
            } else {
                // With a zero lower end, the mean 0 itself must accept x0, so the interval's
                // closed lower end is real.
                EXPECT_TRUE(accepts(0.0, x0, level)) << level.name << " x0=" << x0;
            }
        }
    }
}

TEST(Confidence, LowerEndLeavesZeroAtTheOneSidedQuantile) {
    for (const Level& level : levels()) {
        const double kink = lower_end_leaves_zero(level);
        // Just below and exactly at the kink the lower limit is exactly zero; 1e-6 above it, the
        // limit is positive but below 2e-6, so it leaves zero without a jump.
        EXPECT_EQ(lower_limit(kink - 1e-9, level), 0.0);
        EXPECT_EQ(lower_limit(kink, level), 0.0);
        EXPECT_GT(lower_limit(kink + 1e-6, level), 0.0);
        EXPECT_LT(lower_limit(kink + 1e-6, level), 2e-6);
    }
}

// From an independent computation, to four decimals.
TEST(Confidence, KnownValues) {
    for (const belt_test::KnownInterval& c : belt_test::known_intervals) {
        const Interval interval = confidence_interval(c.x0, levels()[c.level]);
        EXPECT_NEAR(interval.lower, c.lower, belt_test::known_tolerance) << "x0=" << c.x0 << " " << levels()[c.level].name;
        EXPECT_NEAR(interval.upper, c.upper, belt_test::known_tolerance) << "x0=" << c.x0 << " " << levels()[c.level].name;
    }
}

// Far out every end is x0 -+ z((1+cl)/2), to the solver's tolerance.
TEST(Confidence, EndsAreLinearFarOut) {
    for (int k = 0; k < level_count; ++k) {
        const double z = belt_test::two_sided_z[k];
        for (double x0 : {5.2, 10.0, 123.456, 1000.0}) {
            const Interval interval = confidence_interval(x0, levels()[k]);
            // The tolerance grows with x0: at x0 = 1000 both ends may be off by 1e-7.
            EXPECT_NEAR(interval.lower, x0 - z, 1e-10 * x0);
            EXPECT_NEAR(interval.upper, x0 + z, 1e-10 * x0);
        }
    }
}

TEST(Confidence, RowIsInColumnOrder) {
    // The row for 3.1 holds each level's lower end at 2k and upper end at 2k+1, equal bit for bit
    // to `confidence_interval`.
    const BeltRow row = belt_row(3.1);
    for (int k = 0; k < level_count; ++k) {
        const Interval interval = confidence_interval(3.1, levels()[k]);
        EXPECT_EQ(row[2 * k], interval.lower);
        EXPECT_EQ(row[2 * k + 1], interval.upper);
    }
}

}  // namespace
