// The Roe-Woodroofe interval against the plain construction of
// roe_woodroofe_brute.hpp; what the shared walk needs of its belt; and its
// domain.

#include "model/limits/roe_woodroofe.hpp"
#include "model/poisson/poisson.hpp"
#include "model/limits/roe_woodroofe_belt.hpp"

#include "tests/model/roe_woodroofe_brute.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace {

using fc::level_with_content;
using fc::roe_woodroofe_interval;

// The tolerance is absolute 1e-9 for ends up to 1 and relative 1e-9 above, e.g. an end of 12
// allows 1.2e-8; at an end of 0 it is still 1e-9, so a lower end of 0 must be met to that.
double tolerance(double end) { return 1e-9 * std::max(1.0, end); }

TEST(RoeWoodroofe, AgreesWithThePlainConstruction) {
    double worst = 0;
    int islands = 0;
    for (const double cl : {0.6827, 0.9, 0.95, 0.99})
        for (const double b : {0.5, 3.0, 7.0, 12.3})
            for (const std::int64_t n0 : {0, 2, 5, 9, 15}) {
                SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl);
                const brute_rw::Belt belt(n0, b, cl);
                // The grid's top is meant to clear every upper end: at n0 = 15 it is 15 + 5 * 4 +
                // 8 = 43. The 2e-3 step means a stretch of membership narrower than a step can
                // fall between grid points.
                const double top = static_cast<double>(n0) + 5 * std::sqrt(static_cast<double>(n0) + 1) + 8;
                const auto stretches = brute_rw::member_stretches(belt, top, 2e-3);
                ASSERT_FALSE(stretches.empty());
                // The bool adds 1 for each case whose membership breaks into more than one
                // stretch; it only feeds the printed count.
                islands += stretches.size() > 1;
                // Whenever n0 <= b the expected lower end is taken as 0, whatever the grid
                // reports. Otherwise it is where the first stretch begins.
                const double lower = static_cast<double>(n0) <= b ? 0.0 : stretches.front().from;
                // The upper end is the last stretch's end, so a gap between stretches does not cut
                // the interval short.
                const double upper = stretches.back().to;
                const fc::Interval got = roe_woodroofe_interval(n0, b, level_with_content(cl));
                EXPECT_NEAR(got.lower, lower, tolerance(lower));
                EXPECT_NEAR(got.upper, upper, tolerance(upper));
                // worst is relative above 1 and absolute below, matching tolerance; it is printed,
                // not asserted.
                worst = std::max({worst, std::fabs(got.lower - lower) / std::max(1.0, lower),
                                  std::fabs(got.upper - upper) / std::max(1.0, upper)});
            }
    std::cout << "largest difference from the plain construction: " << worst << " (relative above 1); "
              << islands << " of the cases have more than one stretch\n";
}

}  // namespace

namespace {

using fc::limits::RoeWoodroofeBelt;

// What the walk needs of the belt, established where the plain
// construction can see it: each count above n0 ties with n0 once (the
// ratio rises with mu), the ties grow with n, and each best mean is the
// maximiser of q(n | mu).
// Far from the usual levels the sets are a count or two (or all but a
// few): their probability must keep its own digits.
TEST(RoeWoodroofe, ExtremeLevelsAgreeWithThePlainConstruction) {
    // Levels far from the usual ones make the acceptance sets a count or two, or all but a few
    // counts, so their summed probability is the part being checked.
    for (const double cl : {1e-12, 1e-6, 0.3, 0.999})
        for (const double b : {0.2, 5.5})
            for (const std::int64_t n0 : {0, 1, 7}) {
                SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl);
                const brute_rw::Belt belt(n0, b, cl);
                // A fixed top of n0 + 25 and a coarser 4e-3 step keep the brute walk affordable
                // across these levels.
                const auto stretches = brute_rw::member_stretches(belt, static_cast<double>(n0) + 25, 4e-3);
                ASSERT_FALSE(stretches.empty());
                const double lower = static_cast<double>(n0) <= b ? 0.0 : stretches.front().from;
                const fc::Interval got = roe_woodroofe_interval(n0, b, level_with_content(cl));
                EXPECT_NEAR(got.lower, lower, tolerance(lower));
                EXPECT_NEAR(got.upper, stretches.back().to, tolerance(stretches.back().to));
            }
}

TEST(RoeWoodroofe, BeltHasWhatTheWalkNeeds) {
    for (const double b : {0.5, 3.0, 12.3, 40.0})
        for (const std::int64_t n0 : {0, 3, 10, 30}) {
            SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b);
            const auto level = level_with_content(0.9);
            const RoeWoodroofeBelt belt(n0, b, level);
            const brute_rw::Belt plain(n0, b, 0.9);
            // Starting from tie(n0 + 1) makes the first comparison an equality; each later tie
            // must be no smaller than the one before.
            double previous_tie = belt.tie(n0 + 1);
            for (std::int64_t n = n0 + 1; n <= n0 + 60; ++n) {
                const double tie = belt.tie(n);
                EXPECT_GE(tie, previous_tie) << n;
                previous_tie = tie;
                double previous = -INFINITY;
                // mu grows geometrically from 0.01 by 1.2 up to 3(n + b). A strictly rising log
                // ratio over n0 means count n meets n0's ratio at most once.
                for (double mu = 0.01; mu < 3 * (n + b); mu *= 1.2) {
                    const double rise = belt.log_ratio_over_n0(n, mu);
                    EXPECT_GT(rise, previous) << "n=" << n << " mu=" << mu;
                    previous = rise;
                }
                const double best = belt.best_mean(n);
                const long double at_best = plain.q(n, best);
                // The small shifts test that best_mean is a local peak of the plain q; the larger
                // ones test it against farther means. Negative means are skipped because mu starts
                // at 0.
                for (const double shift : {-1e-3, 1e-3, -0.3, 0.4, 5.0}) {
                    if (best + shift < 0) continue;
                    EXPECT_GE(at_best, plain.q(n, best + shift)) << "n=" << n << " shift=" << shift;
                }
            }
            // A count below n0 must tie no later than the first count above it.
            EXPECT_LE(belt.tie(n0 - 1), belt.tie(n0 + 1));
        }
}

// Within a piece the probability of the counts ranked before n0 rises,
// then falls: sampled finely, the margin changes sign at most twice.
TEST(RoeWoodroofe, SetProbabilityIsUnimodalWithinAPiece) {
    for (const double cl : {0.6827, 0.95})
        for (const double b : {1.0, 6.0})
            for (const std::int64_t n0 : {1, 4, 12}) {
                const auto level = level_with_content(cl);
                const RoeWoodroofeBelt belt(n0, b, level);
                // The piece for c is the range of mu between tie(c - 1) and tie(c).
                for (std::int64_t c = n0 + 2; c <= n0 + 25; ++c) {
                    const double lo = belt.tie(c - 1), hi = belt.tie(c);
                    int changes = 0;
                    double was = belt.margin(n0, c, lo);
                    // 401 samples, counting from lo, with each crossing of zero by the margin
                    // counted once. Two changes at most allow one rise above zero and one fall
                    // back within the piece.
                    for (int i = 1; i <= 400; ++i) {
                        const double now = belt.margin(n0, c, lo + (hi - lo) * i / 400);
                        changes += (now > 0) != (was > 0);
                        was = now;
                    }
                    EXPECT_LE(changes, 2) << "n0=" << n0 << " b=" << b << " cl=" << cl << " c=" << c;
                }
            }
}

// At large counts the ends are where the plain construction's membership
// changes.
TEST(RoeWoodroofe, LargeCountEndsAreWhereMembershipChanges) {
    struct Case {
        std::int64_t n0;
        double b, cl;
    };
    // Counts above a hundred, with n0 above, below and above b in turn, reach past the small
    // counts the grid tests cover.
    for (const Case c : {Case{130, 110.5, 0.9}, Case{70, 95, 0.95}, Case{120, 80, 0.6827}}) {
        SCOPED_TRACE(::testing::Message() << "n0=" << c.n0 << " b=" << c.b << " cl=" << c.cl);
        const brute_rw::Belt plain(c.n0, c.b, c.cl);
        const fc::Interval got = roe_woodroofe_interval(c.n0, c.b, level_with_content(c.cl));
        // Membership is probed a millionth of the end on either side, e.g. 5e-5 around an upper
        // end of 50, so each end must sit where the plain construction's membership changes.
        const double du = 1e-6 * got.upper;
        EXPECT_TRUE(plain.member(got.upper - du));
        EXPECT_FALSE(plain.member(got.upper + du));
        // A lower end of 0 has no mu below it to probe, so only positive lower ends are checked.
        if (got.lower > 0) {
            const double dl = 1e-6 * got.lower;
            EXPECT_TRUE(plain.member(got.lower + dl));
            EXPECT_FALSE(plain.member(got.lower - dl));
        }
    }
}

// With no background the conditioning is empty and the belt is the known
// background's; with no count seen the background is known to be zero.
TEST(RoeWoodroofe, ReducesToFeldmanCousinsWhereTheConditionIsEmpty) {
    const auto level = level_with_content(0.9);
    for (const std::int64_t n0 : {0, 1, 4, 20}) {
        const fc::Interval rw = roe_woodroofe_interval(n0, 0, level);
        // With b = 0 the result must match the known-background interval's raw ends, not its fixed
        // ones.
        const fc::Interval known = fc::poisson_interval(n0, 0, level, fc::UpperEnd::raw);
        EXPECT_NEAR(rw.lower, known.lower, tolerance(known.lower));
        EXPECT_NEAR(rw.upper, known.upper, tolerance(known.upper));
    }
    const double none_seen = fc::poisson_interval(0, 0, level, fc::UpperEnd::raw).upper;
    // With n0 = 0 the upper end is that of b = 0, for every b here up to 1e7, to 1e-9 absolute.
    for (const double b : {0.5, 3.0, 100.0, 1e7}) EXPECT_NEAR(roe_woodroofe_interval(0, b, level).upper, none_seen, 1e-9);
}

TEST(RoeWoodroofe, EveryCornerGetsAnOrderedFiniteIntervalOrRefuses) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    // 10'000'000 is answered while 10'000'001 is refused below, so the count's limit is inclusive.
    for (const std::int64_t n0 : {0LL, 1LL, 1000LL, 9'999'999LL, 10'000'000LL})
        for (const double b : {0.0, tiny, 0.5, 1000.0, 1e7})
            for (const double cl : {1e-300, 1e-12, 1e-5, 0.9, 1 - 1e-12}) {
                SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl);
                const fc::Interval got = roe_woodroofe_interval(n0, b, level_with_content(cl));
                EXPECT_TRUE(std::isfinite(got.lower) && std::isfinite(got.upper));
                EXPECT_GE(got.lower, 0);
                EXPECT_LE(got.lower, got.upper);
            }
    // The levels 0 and 1 and a NaN level are refused, not answered.
    for (const double cl : {0.0, 1.0, double(NAN)}) EXPECT_THROW(roe_woodroofe_interval(2, 3, level_with_content(cl)), std::domain_error);
    EXPECT_THROW(roe_woodroofe_interval(-1, 3, level_with_content(0.9)), std::domain_error);
    EXPECT_THROW(roe_woodroofe_interval(10'000'001, 3, level_with_content(0.9)), std::domain_error);
    EXPECT_THROW(roe_woodroofe_interval(2, -1, level_with_content(0.9)), std::domain_error);
    EXPECT_THROW(roe_woodroofe_interval(2, double(INFINITY), level_with_content(0.9)), std::domain_error);
}

}  // namespace
