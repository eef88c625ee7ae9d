// The coverage of every method's intervals, through the coverage's
// constructor for any method.

#include "model/limits/limit_method.hpp"
#include "model/poisson/poisson.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using fc::level_with_content;
using fc::Method;
using fc::PoissonCoverage;

fc::PoissonCoverage coverage_of(Method method, double b, double cl, double mu_largest) {
    const auto level = level_with_content(cl);
    return PoissonCoverage(b, mu_largest, [&](std::int64_t n) { return fc::method_interval(method, n, b, level); });
}

double least(const PoissonCoverage& coverage) {
    double least = 1;
    for (const fc::CoverageStep& step : coverage.steps()) least = std::min({least, step.below, step.above});
    return least;
}

// An upper limit at least the classical one covers at least cl: CLs and
// the flat prior divide the classical tail by P(N <= n0 | b) <= 1.
TEST(MethodCoverage, ClsAndBayesNeverUnderCover) {
    for (const double b : {0.0, 0.5, 3.0, 10.0})
        for (const double cl : {0.6827, 0.9, 0.95})
            for (const Method method : {Method::cls, Method::bayes}) {
                SCOPED_TRACE(::testing::Message() << "b=" << b << " cl=" << cl << " method=" << static_cast<int>(method));
                EXPECT_GE(least(coverage_of(method, b, cl, 15)), cl - 1e-12);
            }
}

// The known background's coverage is the same computed either way.
TEST(MethodCoverage, FeldmanCousinsThroughEitherConstructor) {
    const auto level = level_with_content(0.9);
    const PoissonCoverage direct(3, level, fc::UpperEnd::fixed, 12);
    const PoissonCoverage through = coverage_of(Method::fc, 3, 0.9, 12);
    const auto a = direct.steps(), b = through.steps();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].mu, b[i].mu);
        EXPECT_EQ(a[i].below, b[i].below);
        EXPECT_EQ(a[i].above, b[i].above);
    }
}

// Feldman-Cousins's sets hold at least cl for every mu, so its coverage
// never falls below it; conditioning on the background seen breaks that
// for Roe-Woodroofe, which the docs say.
TEST(MethodCoverage, LeastCoverageOfEachMethodAtBackgroundThree) {
    double least_of[4];
    for (const Method method : {Method::fc, Method::rw, Method::cls, Method::bayes}) {
        least_of[static_cast<int>(method)] = least(coverage_of(method, 3, 0.9, 15));
        std::cout << "method " << static_cast<int>(method) << ": least coverage for b = 3, 90 %, mu to 15: "
                  << least_of[static_cast<int>(method)] << "\n";
    }
    EXPECT_GE(least_of[static_cast<int>(Method::fc)], 0.9 - 1e-12);
    EXPECT_LT(least_of[static_cast<int>(Method::rw)], 0.89);
}

}  // namespace
