#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Fixed upper ends with an uncertain background or efficiency, asked for
// with fix_uncertain: the largest raw upper end over the background
// estimates from b to b + 1, the spreads held.

using namespace fc;

namespace {

const Level ninety = level_with_content(0.9);

Nuisance estimates(double b, double b_sigma, double eff = 1, double eff_sigma = 0, bool fix = true) {
    Nuisance u;
    u.b = b;
    u.b_sigma = b_sigma;
    u.eff = eff;
    u.eff_sigma = eff_sigma;
    u.fix_uncertain = fix;
    return u;
}

double raw_upper(std::int64_t n0, Nuisance u, double b) {
    u.b = b;
    u.fix_uncertain = false;
    return poisson_interval(n0, u, ninety, UpperEnd::raw).upper;
}

// The plain supremum: the raw upper end on a grid of 200 steps of b'
// over [b, b + 1], each rise between neighbours (a jump: an island born
// above the end) bisected in b' down to 1e-11 and read just after it.
double scanned_fixed_upper(std::int64_t n0, const Nuisance& u) {
    constexpr int steps = 200;
    double best = 0;
    double before = raw_upper(n0, u, u.b);
    for (int i = 1; i <= steps; ++i) {
        const double lo_b = u.b + static_cast<double>(i - 1) / steps, hi_b = u.b + static_cast<double>(i) / steps;
        const double after = raw_upper(n0, u, hi_b);
        best = std::max({best, before, after});
        if (after > before + 1e-7) {
            double lo = lo_b, hi = hi_b, at_lo = before, at_hi = after;
            while (hi - lo > 1e-11) {
                const double mid = 0.5 * (lo + hi);
                const double at_mid = raw_upper(n0, u, mid);
                // keep the half that holds the rise
                if (at_mid - at_lo > at_hi - at_mid) {
                    hi = mid;
                    at_hi = at_mid;
                } else {
                    lo = mid;
                    at_lo = at_mid;
                }
            }
            best = std::max(best, at_hi);
        }
        before = after;
    }
    return best;
}

}  // namespace

// As sigma_b goes to 0 the fixed end meets the known background's fixed
// end (90 %: n0 = 0 over b = 2 is 1.26515, an island born at b' near
// 2.324; the raw end is 1.08050), continuously: within a few sigma_b.
TEST(NuisanceFix, MeetsTheKnownFixedEndAsTheSpreadVanishes) {
    struct Case {
        std::int64_t n0;
        double b;
    };
    for (const Case c : {Case{0, 2.0}, Case{1, 7.0}, Case{3, 8.0}, Case{4, 3.0}}) {
        const double known = poisson_interval(c.n0, c.b, ninety, UpperEnd::fixed).upper;
        const double known_raw = poisson_interval(c.n0, c.b, ninety, UpperEnd::raw).upper;
        for (const double sigma : {1e-2, 1e-3, 1e-5, 1e-9}) {
            const Nuisance u = estimates(c.b, sigma);
            const double fixed = poisson_interval(c.n0, u, ninety, UpperEnd::fixed).upper;
            EXPECT_NEAR(fixed, known, 5 * sigma + 1e-9) << c.n0 << " " << c.b << " " << sigma;
            // the default stays raw
            const double raw = poisson_interval(c.n0, estimates(c.b, sigma, 1, 0, false), ninety).upper;
            EXPECT_NEAR(raw, known_raw, 5 * sigma + 1e-9) << c.n0 << " " << c.b << " " << sigma;
        }
    }
    EXPECT_NEAR(poisson_interval(0, estimates(2, 1e-9), ninety).upper, 1.26515, 1e-5);
    EXPECT_NEAR(poisson_interval(0, estimates(2, 1e-9, 1, 0, false), ninety).upper, 1.08050, 1e-5);
}

// Against the plain supremum over b', with spreads the known fix never
// sees: a background, an efficiency, both; the lower end is untouched.
TEST(NuisanceFix, IsTheLargestRawUpperEndOverTheBackgroundsAbove) {
    struct Case {
        std::int64_t n0;
        double b, b_sigma, eff, eff_sigma;
    };
    const Case cases[] = {
        {0, 2.0, 0.5, 1, 0}, {1, 3.2, 0.8, 1, 0}, {3, 7.0, 0.3, 1, 0}, {2, 5.0, 1.0, 1, 0},
        {0, 6.0, 0.1, 1, 0}, {1, 7.0, 0.3, 0.8, 0.05}, {2, 9.0, 0.0, 1.0, 0.1},
    };
    for (const Case& c : cases) {
        const Nuisance u = estimates(c.b, c.b_sigma, c.eff, c.eff_sigma);
        const Interval fixed = poisson_interval(c.n0, u, ninety, UpperEnd::fixed);
        const Interval raw = poisson_interval(c.n0, u, ninety, UpperEnd::raw);
        EXPECT_EQ(fixed.lower, raw.lower) << c.n0 << " " << c.b;
        EXPECT_GE(fixed.upper, raw.upper) << c.n0 << " " << c.b;
        EXPECT_NEAR(fixed.upper, scanned_fixed_upper(c.n0, u), 1e-7 * std::max(1.0, fixed.upper)) << c.n0 << " " << c.b;
    }
}

// upper_ends_fixed says which, and the sensitivity sums the fixed ends
// when they are asked for.
TEST(NuisanceFix, IsSaidAndSummed) {
    EXPECT_FALSE(upper_ends_fixed(estimates(2, 0.5, 1, 0, false), UpperEnd::fixed));
    EXPECT_TRUE(upper_ends_fixed(estimates(2, 0.5), UpperEnd::fixed));
    EXPECT_FALSE(upper_ends_fixed(estimates(2, 0.5), UpperEnd::raw));
    // at b = 2 +- 0.1 n0 = 0 alone moves by 0.19 (at +- 0.5 nothing does:
    // the raw ends already fall as b' grows)
    const double raw = poisson_sensitivity(estimates(2, 0.1, 1, 0, false), ninety);
    const double fixed = poisson_sensitivity(estimates(2, 0.1), ninety);
    EXPECT_GT(fixed, raw + 0.01);
    EXPECT_NEAR(poisson_sensitivity(estimates(2, 1e-9), ninety), poisson_sensitivity(2.0, ninety), 1e-7);
}
