#include "model/nuisance/nuisance.hpp"

#include <gtest/gtest.h>

#include <cmath>

// The model sees the signal only through eff' mu: an efficiency and its
// spread scaled by a factor, with mu divided by it, is the same model. So
// eff times each answer must not depend on eff's size, over the whole
// domain of eff (1e-6 to 1e6). At eff = 1e6 the ends lay near 1e-7, where
// tolerances absolute in mu left them 1.8e-5 off.

using namespace fc;

namespace {

const Level ninety = level_with_content(0.9);

struct ScaleCase {
    long n0;
    double b, b_sigma;
    double relative_eff_sigma;
    NuisancePdf pdf = NuisancePdf::gauss;
    NuisanceOrdering ordering = NuisanceOrdering::integrated;
};

Nuisance at_efficiency(const ScaleCase& c, double eff) {
    Nuisance u;
    u.b = c.b;
    u.b_sigma = c.b_sigma;
    u.eff = eff;
    u.eff_sigma = c.relative_eff_sigma * eff;
    u.pdf = c.pdf;
    u.ordering = c.ordering;
    return u;
}

// Efficiencies whose spread eff * r is exact in binary agree to rounding;
// the others carry one rounding of the spread, which moves an end by
// about as much.
constexpr double efficiencies[] = {1e-6, 3.7e-5, 1e-3, 0.42, 10, 1000, 1e4, 3e5, 1e6};

void expect_same_relative(double got, double want, double tolerance, const char* what, double eff) {
    if (want == 0) {
        EXPECT_EQ(got, 0.0) << what << " at eff " << eff;
        return;
    }
    EXPECT_NEAR(got / want, 1.0, tolerance) << what << " at eff " << eff << ": " << got << " against " << want;
}

}  // namespace

TEST(NuisanceEfficiencyScale, IntervalsScaleExactlyWithTheEfficiency) {
    const ScaleCase cases[] = {
        {7, 2, 1, 10},                 // the case that drifted by 1.8e-5
        {1, 0, 0, 0.2},                // eff alone, both ends above 0
        {10, 3, 0.5, 0.3},
        {0, 1, 0.5, 1},
        {5, 1, 0, 0.4, NuisancePdf::lognormal},
        {3, 1, 0, 0.2, NuisancePdf::gauss, NuisanceOrdering::hill},
    };
    for (const ScaleCase& c : cases) {
        const Interval unit = poisson_interval(c.n0, at_efficiency(c, 1.0), ninety);
        for (const double eff : efficiencies) {
            const Interval got = poisson_interval(c.n0, at_efficiency(c, eff), ninety);
            SCOPED_TRACE("n0 " + std::to_string(c.n0) + " b " + std::to_string(c.b));
            expect_same_relative(eff * got.lower, unit.lower, 1e-13, "lower", eff);
            expect_same_relative(eff * got.upper, unit.upper, 1e-13, "upper", eff);
        }
    }
}

// Powers of ten keep eff_sigma / eff exact: the answers agree to rounding.
TEST(NuisanceEfficiencyScale, PowersOfTenAgreeToRounding) {
    const ScaleCase c{7, 2, 1, 10};
    const Interval unit = poisson_interval(c.n0, at_efficiency(c, 1.0), ninety);
    for (const double eff : {1e-6, 1e-3, 10.0, 1000.0, 1e6}) {
        const Interval got = poisson_interval(c.n0, at_efficiency(c, eff), ninety);
        expect_same_relative(eff * got.lower, unit.lower, 4e-16, "lower", eff);
        expect_same_relative(eff * got.upper, unit.upper, 4e-16, "upper", eff);
    }
}

TEST(NuisanceEfficiencyScale, BestMeanAndSensitivityScaleWithTheEfficiency) {
    const ScaleCase c{4, 1.5, 0.5, 0.3};
    const double best = nuisance_best_mean(c.n0, at_efficiency(c, 1.0));
    const double sensitivity = poisson_sensitivity(at_efficiency(c, 1.0), ninety);
    for (const double eff : {1e-6, 0.42, 1e6}) {
        expect_same_relative(eff * nuisance_best_mean(c.n0, at_efficiency(c, eff)), best, 1e-13, "best mean", eff);
        expect_same_relative(eff * poisson_sensitivity(at_efficiency(c, eff), ninety), sensitivity, 1e-13,
                             "sensitivity", eff);
    }
}

// At eff = 1e-6 the mean signal count 0.5 lies at mu = 5e5, past 1e4
// (which was refused as outside mu's domain).
TEST(NuisanceEfficiencyScale, CoverageAtTheSameMeanSignalIsTheSame) {
    const ScaleCase c{0, 0.5, 0.2, 0};
    const double unit = poisson_coverage(0.5, at_efficiency(c, 1.0), ninety);
    for (const double eff : {1e-6, 1e6})
        EXPECT_NEAR(poisson_coverage(0.5 / eff, at_efficiency(c, eff), ninety), unit, 1e-12) << "eff " << eff;
}
