// The random streams and the Poisson draws made from them.

#include "model/scan/philox.hpp"
#include "model/scan/poisson_table.hpp"
#include "model/scan/toy_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fcscan::PoissonTable;

// The published known answers of Philox4x32-10.
TEST(Philox, GivesThePublishedKnownAnswers) {
    // Each check compares all four output words for one counter and key, so a change to any word
    // of the block function fails it.
    EXPECT_EQ(fcscan::philox4x32_10({0, 0, 0, 0}, {0, 0}),
              (fcscan::PhiloxCounter{0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}));
    EXPECT_EQ(fcscan::philox4x32_10({0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, {0xffffffff, 0xffffffff}),
              (fcscan::PhiloxCounter{0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}));
    EXPECT_EQ(fcscan::philox4x32_10({0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344}, {0xa4093822, 0x299f31d0}),
              (fcscan::PhiloxCounter{0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}));
}

// The stream is taken by value, so the draws advance a copy and every call lists a stream's values
// from its start.
std::vector<double> first_uniforms(fcscan::ToyStream stream, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(stream.uniform());
    return out;
}

TEST(ToyStream, IsFixedByItsPointAndBlockAndDiffersBetweenThem) {
    const auto base = first_uniforms(fcscan::ToyStream(7, 0.25, 3, 2), 64);
    EXPECT_EQ(base, first_uniforms(fcscan::ToyStream(7, 0.25, 3, 2), 64));
    // -0.0 + 0.25 is exactly 0.25, so this must equal the base stream.
    EXPECT_EQ(base, first_uniforms(fcscan::ToyStream(7, -0.0 + 0.25, 3, 2), 64));
    // The sign of a zero point must not change the stream: 0.0 and -0.0 give the same draws.
    EXPECT_EQ(first_uniforms(fcscan::ToyStream(7, 0.0, 3, 2), 8), first_uniforms(fcscan::ToyStream(7, -0.0, 3, 2), 8));
    // Each stream changes one argument: the first, the point by a few last digits, the third or
    // the fourth, and no value at any index may match the base's.
    for (const auto& other : {first_uniforms(fcscan::ToyStream(8, 0.25, 3, 2), 64),
                              first_uniforms(fcscan::ToyStream(7, 0.2500000000000001, 3, 2), 64),
                              first_uniforms(fcscan::ToyStream(7, 0.25, 4, 2), 64),
                              first_uniforms(fcscan::ToyStream(7, 0.25, 3, 3), 64)})
        for (std::size_t i = 0; i < base.size(); ++i) EXPECT_NE(base[i], other[i]) << i;
    // Every uniform lies in [0, 1).
    for (const double u : base) {
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

// P(N <= n | mu) summed in double; n < 0 gives 0, so the step at n = 0 is the whole e^-mu.
double poisson_cdf(double mu, int n) {
    if (n < 0) return 0;
    double term = std::exp(-mu), sum = term;
    for (int k = 1; k <= n; ++k) sum += term *= mu / k;
    return sum;
}

// The count drawn for u is the first whose distribution function
// exceeds u: just below and just above each step of the exact function
// (steps of at least 1e-7, so that 1e-10 either side stays on them).
TEST(PoissonTable, InvertsTheDistributionFunction) {
    for (const double mu : {0.3, 1.0, 4.5, 37.2, 250.0}) {
        const PoissonTable table(mu);
        int checked = 0;
        for (int n = 0; n < 1000; ++n) {
            const double step = poisson_cdf(mu, n);
            // Steps too small to straddle by 1e-10 are skipped, as are steps within 1e-9 of 1.
            if (step - poisson_cdf(mu, n - 1) < 1e-7 || step > 1 - 1e-9) continue;
            SCOPED_TRACE(::testing::Message() << "mu=" << mu << " n=" << n);
            EXPECT_EQ(table.draw(step - 1e-10), n);
            EXPECT_EQ(table.draw(step + 1e-10), n + 1);
            ++checked;
        }
        // At least one step per mean must be checked, so the loop cannot pass empty.
        EXPECT_GT(checked, 0);
    }
}

TEST(PoissonTable, KeepsMeanAndVarianceForLargeMeansAndDrawsZeroForNone) {
    for (const double mu : {1e3, 1e6, 1e8}) {
        const PoissonTable table(mu);
        double sum = 0, square = 0;
        const int draws = 20000;
        for (int j = 0; j < draws; ++j) {
            // Evenly spaced u at (j + 0.5) / draws, e.g. 2.5e-5 for j = 0, sample the distribution
            // without randomness.
            const double n = table.draw((j + 0.5) / draws);
            sum += n;
            square += (n - mu) * (n - mu);
        }
        EXPECT_NEAR(sum / draws, mu, 0.01 * std::sqrt(mu)) << mu;
        EXPECT_NEAR(square / draws / mu, 1.0, 0.01) << mu;
        // 1 - 2^-53 is the largest double below 1; its draw must pass mu + 7 sqrt(mu), e.g.
        // 1,007,000 for mu = 1e6.
        EXPECT_EQ(table.draw(1 - 0x1p-53) > mu + 7 * std::sqrt(mu), true) << mu;
    }
    // A zero mean draws 0 at both ends of u.
    const PoissonTable none(0.0);
    EXPECT_EQ(none.draw(0.0), 0);
    EXPECT_EQ(none.draw(1 - 0x1p-53), 0);
}

}  // namespace
