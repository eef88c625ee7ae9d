#include "model/nuisance/nuisance.hpp"

#include <gtest/gtest.h>

#include <exception>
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
