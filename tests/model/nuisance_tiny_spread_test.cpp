#include "model/nuisance/nuisance.hpp"
#include "tests/model/nuisance_brute_force.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

// A spread that vanishes meets the known estimate's interval (raw: the fix
// is off with an uncertainty), for either pdf and either quantity, down to
// the least double. A log-normal background of 3 +- 1e-9 was refused: its
// log density, taken about ln 3, lost its digits to the rounding of ln b'.

using namespace fc;

namespace {

const Level ninety = level_with_content(0.9);

struct TinyCase {
    NuisancePdf pdf;
    bool on_background;
    double sigma;
};

}  // namespace

TEST(NuisanceTinySpread, MeetsTheKnownInterval) {
    const double b = 3, eff = 0.5;
    const Interval known = poisson_interval(3, b, ninety, UpperEnd::raw);
    std::vector<TinyCase> cases;
    for (const NuisancePdf pdf : {NuisancePdf::lognormal, NuisancePdf::gauss})
        for (const bool on_background : {true, false})
            for (const double sigma : {1e-7, 1e-9, 3e-10, 1e-12, 1e-200, 5e-324}) cases.push_back({pdf, on_background, sigma});
    for (const TinyCase& c : cases) {
        Nuisance u;
        u.b = b;
        u.eff = eff;
        u.pdf = c.pdf;
        (c.on_background ? u.b_sigma : u.eff_sigma) = c.sigma;
        const std::string what = std::string(c.pdf == NuisancePdf::lognormal ? "lognormal " : "gauss ") +
                                 (c.on_background ? "b_sigma " : "eff_sigma ") + std::to_string(c.sigma) + " (" + std::to_string(c.sigma / (c.on_background ? b : eff)) + ")";
        Interval got{};
        try {
            got = poisson_interval(3, u, ninety);
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(got.lower, 0.0) << what;
        // the spread's own effect is of order sigma^2; 1e-7 moves the end by 1e-12
        EXPECT_NEAR(eff * got.upper, known.upper, 1e-10 * known.upper) << what;
    }
}

// A narrow log-normal term is integrated on fixed nodes in its own
// standard deviations; q against Simpson's rule over the pdf written out
// (whose own rounding, the log density's argument taken about ln b, is
// some 1e-13 at these spreads).
TEST(NuisanceTinySpread, NarrowLogNormalProbabilityMatchesPlainQuadrature) {
    struct Case {
        brute_nuisance::Case c;
        int n;
        double mu;
    };
    const Case cases[] = {
        {{3, 2e-3, 1, 0, true}, 0, 0.0},   {{3, 2e-3, 1, 0, true}, 3, 0.0},  {{3, 2e-3, 1, 0, true}, 9, 1.0},
        {{20, 0.01, 1, 0, true}, 20, 2.0}, {{20, 0.01, 1, 0, true}, 35, 2.0},
        {{1, 0, 1, 5e-4, true}, 4, 3.0},   {{1, 0, 2, 1e-3, true}, 0, 1.5},
    };
    for (const Case& k : cases) {
        Nuisance u;
        u.b = k.c.b;
        u.b_sigma = k.c.b_sigma;
        u.eff = k.c.eff;
        u.eff_sigma = k.c.eff_sigma;
        u.pdf = NuisancePdf::lognormal;
        const double want = brute_nuisance::q(k.n, k.mu, k.c, 2000);
        EXPECT_NEAR(nuisance_probability(k.n, k.mu, u) / want, 1.0, 2e-12)
            << "n " << k.n << " mu " << k.mu << " b " << k.c.b << " +- " << k.c.b_sigma;
    }
}

// Below b = 1 the background's spread is bounded by 10, not 10 b: b = 0.01
// +- 0.5 was refused between b = 0 and 0.05 +- 0.5, both answered, and
// its interval lies between theirs.
TEST(NuisanceTinySpread, SmallBackgroundsTakeSpreadsUpToTen) {
    const auto interval = [](double b, double b_sigma) {
        Nuisance u;
        u.b = b;
        u.b_sigma = b_sigma;
        return poisson_interval(2, u, ninety);
    };
    const Interval at_0 = interval(0, 0.5), at_001 = interval(0.01, 0.5), at_005 = interval(0.05, 0.5);
    EXPECT_LE(at_005.upper, at_001.upper);
    EXPECT_LE(at_001.upper, at_0.upper);
    EXPECT_NEAR(at_001.upper, at_0.upper, 0.01);
    EXPECT_NO_THROW(interval(0.01, 10));
    EXPECT_THROW(interval(0.01, 10.5), std::domain_error);
    EXPECT_THROW(interval(2, 20.5), std::domain_error);
}
