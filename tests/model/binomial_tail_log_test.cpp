// ln P(Binomial(N, p) <= m), which the Roe-Woodroofe belt's ties and best
// means rest on, against a plain log-sum of its terms in long double,
// through the tails a double cannot hold.

#include "model/limits/binomial_tail_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Computes ln P(Binomial(N, p) <= m) by log-sum-exp: each term's log comes from lgamma, and the
// largest is factored out before exponentiating, so tails far below a double's range still sum.
// For m < 0 the sum is empty, giving log(0) = -inf.
long double plain_log_at_most(std::int64_t m, std::int64_t N, long double p) {
    const auto log_term = [&](std::int64_t k) {
        return std::lgamma((long double)N + 1) - std::lgamma((long double)k + 1) - std::lgamma((long double)(N - k) + 1) +
               k * std::log(p) + (N - k) * std::log1p(-p);
    };
    long double top = -INFINITY;
    // The first pass finds the largest log term, so every exponent in the second pass is at most
    // zero and none overflows.
    for (std::int64_t k = 0; k <= m; ++k) top = std::max(top, log_term(k));
    long double sum = 0;
    for (std::int64_t k = 0; k <= m; ++k) sum += std::exp(log_term(k) - top);
    return top + std::log(sum);
}

TEST(BinomialTailLog, AgreesWithAPlainSumNearAndFarBelowTheMean) {
    struct Case {
        std::int64_t m, N;
        double p;
    };
    for (const Case c : {Case{3, 10, 0.3}, Case{0, 50, 0.5}, Case{5, 2000, 0.9}, Case{40, 100, 0.99}, Case{2, 7, 1e-9},
                         Case{900, 1000, 0.5}, Case{10, 40000, 0.999}, Case{1000, 60000, 0.9}, Case{59000, 60000, 0.98},
                         Case{0, 1, 0.25}, Case{17, 400, 0.999999}}) {
        SCOPED_TRACE(::testing::Message() << "m=" << c.m << " N=" << c.N << " p=" << c.p);
        const long double want = plain_log_at_most(c.m, c.N, c.p);
        // The complement 1 - p is passed as its own argument.
        const double got = fc::limits::log_binomial_at_most(c.m, c.N, c.p, 1 - c.p);
        // The tolerance is relative once |want| exceeds 1 and absolute at 1e-11 below that.
        EXPECT_NEAR(got, static_cast<double>(want), 1e-11 * std::max(1.0L, std::fabs(want)));
    }
    // With m = N every outcome is counted, so the log is exactly 0. A negative m is an empty tail.
    // With p = 1 every trial succeeds, so no count below N has any probability.
    EXPECT_EQ(fc::limits::log_binomial_at_most(5, 5, 0.5, 0.5), 0.0);
    EXPECT_EQ(fc::limits::log_binomial_at_most(-1, 5, 0.5, 0.5), -INFINITY);
    EXPECT_EQ(fc::limits::log_binomial_at_most(3, 5, 1.0, 0.0), -INFINITY);
}

}  // namespace
