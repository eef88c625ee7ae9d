// The exact Poisson intervals against the plain construction of
// brute_force.hpp, and against the published tables.

#include "model/poisson/poisson.hpp"

#include "tests/model/brute_force.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using fc::level_with_content;
using fc::poisson_interval;
using fc::UpperEnd;

const double one_sigma = std::erf(1 / std::sqrt(2.0));

std::string describe(std::int64_t n0, double b, double cl) {
    std::ostringstream text;
    text.precision(17);
    text << "n0=" << n0 << " b=" << b << " cl=" << cl;
    return text.str();
}

double tolerance(double end) { return 1e-9 * std::max(1.0, end); }

// Counts at or below b are accepted at mu = 0, where all their ratios tie
// at 1: the model's lower end is then 0.
fc::Interval brute_raw_interval(std::int64_t n0, double b, double cl, std::vector<brute::Stretch>& stretches) {
    // well above the largest upper end, n0 + 2.6 sqrt(n0) + 5 or so at 99 %
    const double top = static_cast<double>(n0) + 5 * std::sqrt(static_cast<double>(n0) + 1) + 8;
    stretches = brute::member_stretches(n0, b, cl, top, 2e-3);
    if (stretches.empty()) return {0, 0};
    const double lower = static_cast<double>(n0) <= b ? 0.0 : stretches.front().from;
    return {lower, stretches.back().to};
}

TEST(PoissonInterval, RawEndsAgreeWithThePlainConstruction) {
    double worst = 0;
    for (const double cl : {one_sigma, 0.9, 0.95, 0.99})
        for (const double b : {0.0, 0.5, 3.0, 7.0, 12.3})
            for (const std::int64_t n0 : {0, 2, 9, 15}) {
                SCOPED_TRACE(describe(n0, b, cl));
                std::vector<brute::Stretch> stretches;
                const fc::Interval expected = brute_raw_interval(n0, b, cl, stretches);
                const fc::Interval got = poisson_interval(n0, b, level_with_content(cl), UpperEnd::raw);
                EXPECT_NEAR(got.lower, expected.lower, tolerance(expected.lower));
                EXPECT_NEAR(got.upper, expected.upper, tolerance(expected.upper));
                worst = std::max({worst, std::fabs(got.lower - expected.lower) / std::max(1.0, expected.lower),
                                  std::fabs(got.upper - expected.upper) / std::max(1.0, expected.upper)});
            }
    std::cout << "largest difference from the plain construction, raw: " << worst << " (relative above 1)\n";
}

// At 95 %, b = 7, n0 = 2 is accepted on two stretches of mu; the upper
// end is the second one's, which a walk that stops at the first exclusion
// would miss.
TEST(PoissonInterval, UpperEndIsTheLastStretchs) {
    std::vector<brute::Stretch> stretches;
    brute_raw_interval(2, 7, 0.95, stretches);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_NEAR(stretches[0].to, 1.769, 1e-3);
    EXPECT_NEAR(stretches[1].from, 2.081, 1e-3);
    const fc::Interval got = poisson_interval(2, 7, level_with_content(0.95), UpperEnd::raw);
    EXPECT_NEAR(got.upper, stretches[1].to, tolerance(got.upper));
}

// The fix takes the largest raw upper end over b' in [b, b + 1]. No b' on a
// fine grid may give more than it, and the grid's best comes within the
// grid's resolution of it (the supremum sits just after a jump, which a
// grid only approaches).
TEST(PoissonInterval, FixedUpperEndIsTheLargestRawOneOverTheNextUnitOfBackground) {
    double worst = 0;
    for (const double cl : {0.9, 0.95})
        for (const double b : {0.0, 2.0, 2.5, 7.0})
            for (const std::int64_t n0 : {0, 2, 5}) {
                SCOPED_TRACE(describe(n0, b, cl));
                const double fixed = poisson_interval(n0, b, level_with_content(cl)).upper;
                double best = 0;
                for (double shift = 0; shift <= 1.0; shift += 1.0 / 128) {
                    const double raw = brute::last_member(n0, b + shift, cl, fixed + 0.5, 1e-3);
                    EXPECT_LE(raw, fixed + tolerance(fixed)) << "b'=" << b + shift;
                    best = std::max(best, raw);
                }
                EXPECT_GE(best, fixed - 5e-3);
                worst = std::max(worst, fixed - best);
            }
    std::cout << "largest shortfall of the b' grid (step 1/128) below the fixed upper end: " << worst << "\n";
}

// Lower ends are never changed by the fix, and the fix never lowers an
// upper end.
TEST(PoissonInterval, FixRaisesOnlyUpperEnds) {
    for (const double b : {0.0, 1.5, 4.0, 9.75})
        for (std::int64_t n0 = 0; n0 <= 20; ++n0) {
            SCOPED_TRACE(describe(n0, b, 0.9));
            const auto raw = poisson_interval(n0, b, level_with_content(0.9), UpperEnd::raw);
            const auto fixed = poisson_interval(n0, b, level_with_content(0.9), UpperEnd::fixed);
            EXPECT_EQ(raw.lower, fixed.lower);
            EXPECT_GE(fixed.upper, raw.upper);
        }
}

// Half up, as the tables print: the exact value's two decimals.
double published(double value) { return std::floor(value * 100 + 0.5) / 100; }

TEST(PoissonInterval, ReproducesThePublishedTables) {
    struct Cell {
        double cl, b;
        std::int64_t n0;
        double lower, upper;
    };
    const Cell cells[] = {
        {0.9, 0, 0, 0.00, 2.44},  {0.9, 0, 1, 0.11, 4.36},  {0.9, 0, 2, 0.53, 5.91},   {0.9, 0, 3, 1.10, 7.42},
        {0.9, 3, 0, 0, 1.08},     {0.9, 3, 1, 0, 1.88},     {0.9, 3, 2, 0, 3.04},      {0.9, 3, 3, 0, 4.42},
        {0.9, 3, 4, 0, 5.60},     {0.9, 3, 5, 0, 6.99},     {0.9, 3, 6, 0.15, 8.47},   {0.9, 3, 7, 0.89, 9.53},
        {0.9, 3, 8, 1.51, 10.99}, {0.9, 3, 9, 1.88, 12.30}, {0.9, 3, 10, 2.63, 13.50}, {0.9, 3, 11, 3.04, 14.81},
        {0.9, 3, 12, 4.01, 16.00}, {0.9, 3, 13, 4.42, 17.05}, {0.9, 3, 14, 5.50, 18.50},
        {one_sigma, 0, 0, 0.00, 1.29},
        // the fix needs the exact supremum over b': a b' step of 0.01 gives 1.77
        {0.95, 2.5, 0, 0.00, 1.78},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(describe(c.n0, c.b, c.cl));
        const fc::Interval got = poisson_interval(c.n0, c.b, level_with_content(c.cl));
        EXPECT_DOUBLE_EQ(published(got.lower), c.lower);
        EXPECT_DOUBLE_EQ(published(got.upper), c.upper);
    }
}

// Where the paper's resolution missed an island born at b' of about 2.324.
TEST(PoissonInterval, ExactWhereThePaperMissedAnIsland) {
    EXPECT_NEAR(poisson_interval(0, 2, level_with_content(0.9)).upper, 1.2652, 5e-5);
}

TEST(PoissonInterval, RefusesWhatLiesOutsideItsDomain) {
    const auto level = level_with_content(0.9);
    EXPECT_THROW(poisson_interval(-1, 1, level), std::domain_error);
    EXPECT_THROW(poisson_interval(10'000'001, 1, level), std::domain_error);
    EXPECT_THROW(poisson_interval(1, -1e-300, level), std::domain_error);
    EXPECT_THROW(poisson_interval(1, 1.0000001e7, level), std::domain_error);
    EXPECT_THROW(poisson_interval(1, NAN, level), std::domain_error);
    EXPECT_THROW(poisson_interval(1, 1, level_with_content(1.0)), std::domain_error);
    EXPECT_THROW(poisson_interval(1, 1, level_with_content(0.0)), std::domain_error);
}

}  // namespace
