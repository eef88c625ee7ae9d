#include "model/numeric/kronrod.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each rule of a pair integrates x^k over [-1, 1] exactly up to its
// degree, 2 / (k + 1) for even k (odd powers vanish by the symmetry the
// node lists assume), and misses the next even power: a wrong digit in a
// node or weight shows in the low powers.
double kronrod_sum(const fc::KronrodPair& rule, int k) {
    double sum = rule.kronrod[0] * (k == 0 ? 1.0 : 0.0);
    for (std::size_t i = 1; i < rule.x.size(); ++i) sum += 2 * rule.kronrod[i] * std::pow(rule.x[i], k);
    return sum;
}

double gauss_sum(const fc::KronrodPair& rule, int k) {
    double sum = rule.gauss[0] * (k == 0 ? 1.0 : 0.0);
    for (std::size_t i = 2; i < rule.x.size(); i += 2) sum += 2 * rule.gauss[i / 2] * std::pow(rule.x[i], k);
    return sum;
}

TEST(KronrodPairs, IntegratePowersExactlyToTheirDegree) {
    struct Case {
        const fc::KronrodPair& rule;
        int kronrod_degree, gauss_degree;
    };
    for (const Case& c : {Case{fc::kronrod_7(), 10, 5}, Case{fc::kronrod_15(), 22, 13}}) {
        for (int k = 0; k <= c.kronrod_degree + 2; k += 2) {
            const double exact = 2.0 / (k + 1);
            if (k <= c.kronrod_degree) {
                EXPECT_NEAR(kronrod_sum(c.rule, k), exact, 4e-16) << c.rule.x.size() << " " << k;
            } else {
                EXPECT_GT(std::fabs(kronrod_sum(c.rule, k) - exact), 1e-10) << c.rule.x.size() << " " << k;
            }
            if (k <= c.gauss_degree) {
                EXPECT_NEAR(gauss_sum(c.rule, k), exact, 4e-16) << c.rule.x.size() << " " << k;
            }
        }
        EXPECT_GT(std::fabs(gauss_sum(c.rule, c.gauss_degree + 1) - 2.0 / (c.gauss_degree + 2)), 1e-10);
    }
}

}  // namespace
