#include "model/nuisance/nuisance.hpp"
#include "tests/model/nuisance_brute_force.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <string>

// Hill's ordering with an uncertain background for every count. Its
// denominator P(n | max(n, b)) is narrower than q(n | 0) below b, so counts
// far below b can outrank counts near it: the acceptance sets need not be
// runs of counts, and n0 < b was refused, as was n0 = 300 over b = 250 +- 5
// (for counts near 100, whose probabilities are below 1e-20).

using namespace fc;

namespace {

const Level ninety = level_with_content(0.9);

Nuisance hill(double b, double b_sigma) {
    Nuisance u;
    u.b = b;
    u.b_sigma = b_sigma;
    u.ordering = NuisanceOrdering::hill;
    return u;
}

struct HillCase {
    int n0;
    double b, b_sigma;
    double top, step;
};

}  // namespace

// Against sorted R on a grid of mu, every change of membership bisected.
TEST(NuisanceHill, MatchesThePlainConstructionBelowTheBackground) {
    const HillCase cases[] = {
        {1, 3.2, 0.8, 5, 0.005},
        {0, 2, 0.5, 4, 0.005},
        {2, 6, 2, 8, 0.01},
        {4, 3, 1, 10, 0.01},  // n0 above b, the sets runs of counts
        {9, 4, 2, 18, 0.02},  // a lower end above 0
    };
    for (const HillCase& c : cases) {
        const brute_nuisance::Belt belt({c.b, c.b_sigma, 1, 0, false, true}, 0.9, 400);
        const auto stretches = belt.stretches(c.n0, c.top, c.step);
        ASSERT_FALSE(stretches.empty()) << "n0 " << c.n0 << " b " << c.b;
        const Interval got = poisson_interval(c.n0, hill(c.b, c.b_sigma), ninety);
        std::cout << "n0 " << c.n0 << " b " << c.b << " +- " << c.b_sigma << ": [" << got.lower << ", " << got.upper
                  << "], plain [" << stretches.front().first << ", " << stretches.back().second << "]\n";
        EXPECT_NEAR(got.lower, stretches.front().first, 2e-6) << "n0 " << c.n0 << " b " << c.b;
        EXPECT_NEAR(got.upper, stretches.back().second, 2e-6) << "n0 " << c.n0 << " b " << c.b;
    }
}

// An independent construction gives [21.5175, 81.0024].
TEST(NuisanceHill, CountsFarAboveTheBackground) {
    const Interval got = poisson_interval(300, hill(250, 5), ninety);
    EXPECT_NEAR(got.lower, 21.5175, 5e-5);
    EXPECT_NEAR(got.upper, 81.0024, 5e-5);
}

// A truncated Gaussian efficiency keeps P(N <= n0) falling only like 1/mu:
// the counts that may rank before n0 up to where it surely leaves the sets
// run past a thousand, and the interval is refused at once with that
// reason (with eff = 1e-6 +- 1e-6 it ran on, solving a tie for each).
TEST(NuisanceHill, RefusesAtOnceWhereTheCountsThatMatterRunPastAThousand) {
    Nuisance u = hill(3.2, 0.8);
    u.eff = 1e-6;
    u.eff_sigma = 1e-6;
    try {
        poisson_interval(1, u, ninety);
        ADD_FAILURE() << "answered";
    } catch (const std::domain_error& e) {
        EXPECT_NE(std::string(e.what()).find("not runs of counts"), std::string::npos) << e.what();
    }
}
