// The expected limits: the mean and the band's points of the distribution
// of U(n) over n ~ Poisson(b), against a plain reading of that
// distribution that neither sorts nor shares code with the model.

#include "model/limits/bayes_flat.hpp"
#include "model/limits/cls.hpp"
#include "model/limits/expected_limits.hpp"
#include "model/poisson/poisson.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using fc::ExpectedLimits;
using fc::level_with_content;
using fc::Method;
using fc::UpperEnd;

double poisson_probability(std::int64_t n, double b) {
    return std::exp(static_cast<double>(n) * std::log(b) - b - std::lgamma(static_cast<double>(n) + 1));
}

// The smallest of the limits u with P(U <= u) >= p, each candidate's
// probability summed afresh over every count up to `last`.
double plain_point(const std::vector<double>& limits, double b, double p) {
    double best = INFINITY;
    for (const double u : limits) {
        double below = 0;
        for (std::size_t n = 0; n < limits.size(); ++n)
            if (limits[n] <= u) below += poisson_probability(static_cast<std::int64_t>(n), b);
        if (below >= p) best = std::min(best, u);
    }
    return best;
}

std::vector<double> plain_points(const std::function<double(std::int64_t)>& upper, double b, std::int64_t last) {
    std::vector<double> limits;
    for (std::int64_t n = 0; n <= last; ++n) limits.push_back(upper(n));
    std::vector<double> points;
    for (const double z : {-2.0, -1.0, 0.0, 1.0, 2.0}) points.push_back(plain_point(limits, b, 0.5 * std::erfc(-z / std::sqrt(2.0))));
    return points;
}

void expect_points(const ExpectedLimits& got, const std::vector<double>& want) {
    EXPECT_EQ(got.minus2, want[0]);
    EXPECT_EQ(got.minus1, want[1]);
    EXPECT_EQ(got.median, want[2]);
    EXPECT_EQ(got.plus1, want[3]);
    EXPECT_EQ(got.plus2, want[4]);
}

TEST(ExpectedLimits, EachMethodsPointsAreThoseOfThePlainReading) {
    for (const double b : {0.3, 3.0, 11.5})
        for (const double cl : {0.9, 0.95}) {
            const auto level = level_with_content(cl);
            const struct {
                Method method;
                UpperEnd upper;
            } choices[] = {{Method::fc, UpperEnd::fixed}, {Method::fc, UpperEnd::raw}, {Method::rw, UpperEnd::fixed},
                           {Method::cls, UpperEnd::fixed}, {Method::bayes, UpperEnd::fixed}};
            for (const auto& choice : choices) {
                SCOPED_TRACE(::testing::Message() << "b=" << b << " cl=" << cl << " method=" << static_cast<int>(choice.method)
                                                  << " raw=" << (choice.upper == UpperEnd::raw));
                const auto upper = [&](std::int64_t n) {
                    return fc::method_interval(choice.method, n, b, level, choice.upper).upper;
                };
                const ExpectedLimits got = fc::poisson_expected(b, level, choice.method, choice.upper);
                expect_points(got, plain_points(upper, b, 80));
                double mean = 0;
                for (std::int64_t n = 0; n <= 80; ++n) mean += poisson_probability(n, b) * upper(n);
                EXPECT_NEAR(got.mean, mean, 1e-12 * mean);
                EXPECT_LE(got.minus2, got.minus1);
                EXPECT_LE(got.median, got.plus1);
                EXPECT_LE(got.plus1, got.plus2);
            }
        }
}

TEST(ExpectedLimits, FeldmanCousinsMeanIsTheSensitivity) {
    for (const double b : {0.0, 2.5, 40.0})
        for (const UpperEnd upper : {UpperEnd::raw, UpperEnd::fixed}) {
            const auto level = level_with_content(0.9);
            EXPECT_EQ(fc::poisson_expected(b, level, Method::fc, upper).mean, fc::poisson_sensitivity(b, level, upper));
        }
}

// A limit that falls with n: the points must follow the limits' values,
// not the order of the counts.
TEST(ExpectedLimits, PointsFollowTheLimitsNotTheCounts) {
    const double b = 4.2;
    const auto falling = [](std::int64_t n) { return 100.0 / (1.0 + static_cast<double>(n)); };
    const ExpectedLimits got = fc::expected_upper_limits(b, falling);
    expect_points(got, plain_points(falling, b, 80));
    // the median of U is U at the median of n: falling(4)
    EXPECT_EQ(got.median, falling(4));
    // and one whose limits go up and down
    const auto zigzag = [](std::int64_t n) { return static_cast<double>((n * 7) % 5) + 0.25 * static_cast<double>(n); };
    expect_points(fc::expected_upper_limits(b, zigzag), plain_points(zigzag, b, 80));
}

TEST(ExpectedLimits, NoBackgroundLeavesOneOutcome) {
    const auto level = level_with_content(0.9);
    for (const Method method : {Method::fc, Method::rw, Method::cls, Method::bayes}) {
        const ExpectedLimits got = fc::poisson_expected(0, level, method);
        const double u0 = fc::method_interval(method, 0, 0, level).upper;
        for (const double point : {got.mean, got.minus2, got.minus1, got.median, got.plus1, got.plus2}) EXPECT_EQ(point, u0);
    }
}

// Far out the distribution is narrow beside its mean, and the counts past
// the largest a user may give are still summed.
TEST(ExpectedLimits, LargestBackground) {
    const auto level = level_with_content(0.9);
    const ExpectedLimits got = fc::poisson_expected(1e7, level, Method::cls);
    EXPECT_TRUE(std::isfinite(got.mean));
    EXPECT_LT(got.minus2, got.median);
    EXPECT_LT(got.median, got.plus2);
    EXPECT_NEAR(got.median, fc::cls_upper_limit(10'000'000, 1e7, level), 1.0);
}

TEST(ExpectedLimits, RefuseOutsideTheDomain) {
    for (const double b : {-1.0, 1.0000001e7, double(NAN), double(INFINITY)})
        EXPECT_THROW(fc::poisson_expected(b, level_with_content(0.9), Method::cls), std::domain_error) << b;
    EXPECT_THROW(fc::poisson_expected(3, level_with_content(1.0), Method::bayes), std::domain_error);
    EXPECT_THROW(fc::poisson_expected(1.0000001e5, level_with_content(0.9), Method::rw), std::domain_error);
}

}  // namespace
