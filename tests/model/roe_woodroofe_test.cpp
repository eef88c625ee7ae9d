// The Roe-Woodroofe interval against the plain construction of
// roe_woodroofe_brute.hpp; what the shared walk needs of its belt; and its
// domain.

#include "model/roe_woodroofe.hpp"
#include "model/poisson.hpp"
#include "model/roe_woodroofe_belt.hpp"

#include "tests/model/roe_woodroofe_brute.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace {

using fc::level_with_content;
using fc::roe_woodroofe_interval;

double tolerance(double end) { return 1e-9 * std::max(1.0, end); }

TEST(RoeWoodroofe, AgreesWithThePlainConstruction) {
    double worst = 0;
    int islands = 0;
    for (const double cl : {0.6827, 0.9, 0.95, 0.99})
        for (const double b : {0.5, 3.0, 7.0, 12.3})
            for (const std::int64_t n0 : {0, 2, 5, 9, 15}) {
                SCOPED_TRACE(::testing::Message() << "n0=" << n0 << " b=" << b << " cl=" << cl);
                const brute_rw::Belt belt(n0, b, cl);
                const double top = static_cast<double>(n0) + 5 * std::sqrt(static_cast<double>(n0) + 1) + 8;
                const auto stretches = brute_rw::member_stretches(belt, top, 2e-3);
                ASSERT_FALSE(stretches.empty());
                islands += stretches.size() > 1;
                const double lower = static_cast<double>(n0) <= b ? 0.0 : stretches.front().from;
                const double upper = stretches.back().to;
                const fc::Interval got = roe_woodroofe_interval(n0, b, level_with_content(cl));
                EXPECT_NEAR(got.lower, lower, tolerance(lower));
                EXPECT_NEAR(got.upper, upper, tolerance(upper));
                worst = std::max({worst, std::fabs(got.lower - lower) / std::max(1.0, lower),
                                  std::fabs(got.upper - upper) / std::max(1.0, upper)});
            }
    std::cout << "largest difference from the plain construction: " << worst << " (relative above 1); "
              << islands << " of the cases have more than one stretch\n";
}

}  // namespace
