// The fit against a brute-force minimum on a fine grid of s, and the fit
// without an amplitude (the BLAS's) against the general one.

#include "model/scan/critical_value.hpp"
#include "model/scan/fit.hpp"
#include "model/scan/node_sweep.hpp"
#include "model/scan/vector_log.hpp"
#include "model/scan/scan_model.hpp"
#include "model/scan/zero_amplitude_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using fcscan::RowsView;
using fcscan::ScanModel;

ScanModel model_of(std::size_t bins, const std::vector<double>& F, const std::vector<double>& A,
                   double s_max) {
    return fcscan::make_scan_model(RowsView{F.size() / bins, bins, F}, RowsView{A.size() / bins, bins, A}, s_max);
}

// The least D over s = j s_max / steps, and the s where it is.
fcscan::Fit grid_minimum(const ScanModel& model, std::size_t node, const std::vector<double>& n, int steps) {
    fcscan::Fit best{0, node, std::numeric_limits<double>::infinity()};
    for (int j = 0; j <= steps; ++j) {
        const double s = model.s_max * j / steps;
        const double d = fcscan::deviance_at(model, node, s, n.data());
        if (d < best.deviance) best = {s, node, d};
    }
    return best;
}

struct FitCase {
    const char* what;
    std::vector<double> F, A, n;
    double s_max;
};

// Interior minima, minima at either end, a falling signal (A < 0), empty
// bins, a bin whose expectation vanishes at s = 0 and one with counts
// where mu = 0 at s = 0.
const FitCase fit_cases[] = {
    {"interior", {10, 20, 5}, {4, 1, 9}, {13, 21, 11}, 3},
    {"at zero", {10, 20, 5}, {4, 1, 9}, {7, 18, 3}, 3},
    {"at s_max", {10, 20, 5}, {4, 1, 9}, {40, 30, 60}, 3},
    {"falling", {10, 20, 5}, {-2, -5, -1}, {6, 9, 4}, 2},
    {"empty bins", {0.5, 0.2, 3}, {1, 0.4, 0}, {0, 0, 2}, 10},
    {"mu 0 at 0", {0, 1, 1}, {1, 1, 0}, {3, 1, 1}, 20},
    {"large counts", {100, 100, 100, 100, 100}, {5000, 3000, 100, 20, 1}, {2600, 1620, 151, 118, 96}, 1},
    {"tiny signal", {100, 100}, {1e-3, 2e-3}, {130, 80}, 1},
};

TEST(Fit, MatchesABruteForceMinimumOnAFineGrid) {
    for (const FitCase& c : fit_cases) {
        SCOPED_TRACE(c.what);
        const ScanModel model = model_of(c.n.size(), c.F, c.A, c.s_max);
        const fcscan::Fit fit = fcscan::fit_node(model, 0, c.n.data());
        const fcscan::Fit grid = grid_minimum(model, 0, c.n, 200000);
        // The fit is never above the grid, and the grid, a step from the
        // minimum at most, is above it by at most D'' step^2.
        EXPECT_LE(fit.deviance, grid.deviance);
        EXPECT_NEAR(fit.deviance, grid.deviance, 1e-6 * std::max(1.0, grid.deviance));
        EXPECT_NEAR(fit.amplitude, grid.amplitude, 2e-3 * c.s_max);
        EXPECT_GE(fit.amplitude, 0.0);
        EXPECT_LE(fit.amplitude, c.s_max);
        EXPECT_EQ(fit.deviance, fcscan::deviance_at(model, 0, fit.amplitude, c.n.data()));
    }
}

TEST(Fit, OverNodesTakesTheLeastAndCountsWithoutExpectationAreImpossible) {
    // Node 1 has the shape of the counts; node 2 no expectation in bin 2.
    const ScanModel model = model_of(3, {10, 10, 10, 10, 10, 10, 10, 10, 0}, {6, 2, 0, 0, 2, 6, 3, 3, 0}, 5);
    const std::vector<double> n{10, 20, 40};
    const fcscan::Fit best = fcscan::fit_all_nodes(model, n);
    EXPECT_EQ(best.node, 1u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(best.deviance, fcscan::fit_node(model, k, n.data()).deviance);
    EXPECT_EQ(fcscan::fit_node(model, 2, n.data()).deviance, std::numeric_limits<double>::infinity());
    EXPECT_EQ(fcscan::deviance_at(model, 0, 0, std::vector<double>{0, 0, 0}.data()), 2 * 30.0);
}

// Without an amplitude the statistic's least D is the BLAS's product's,
// bit for bit the general fit's, also with nodes where F = 0 and ties.
TEST(ZeroAmplitudeFit, GivesTheGeneralFitBitForBit) {
    std::vector<double> F;
    const std::size_t nodes = 40, bins = 4;
    for (std::size_t k = 0; k < nodes; ++k)
        for (std::size_t i = 0; i < bins; ++i)
            F.push_back(k % 7 == 3 && i == 2 ? 0.0 : 2.5 + std::sin(0.3 * k + i) * (1 + 0.02 * k));
    for (std::size_t i = 0; i < bins; ++i) F.push_back(F[i]);  // a tie with node 0
    const ScanModel model = model_of(bins, F, std::vector<double>(bins, 0.0), 1);
    ASSERT_TRUE(model.no_amplitude);
    const fcscan::ZeroAmplitudeFit zero(model);
    std::vector<double> counts;
    const std::size_t toys = 300;
    for (std::size_t t = 0; t < toys; ++t)
        for (std::size_t i = 0; i < bins; ++i) counts.push_back(static_cast<double>((t * 7 + i * 3 + t / 5) % 9));
    const std::vector<double> least = zero.least_deviances(counts, toys);
    for (std::size_t t = 0; t < toys; ++t) {
        const std::vector<double> n(counts.begin() + t * bins, counts.begin() + (t + 1) * bins);
        EXPECT_EQ(least[t], fcscan::fit_all_nodes(model, n).deviance) << t;
    }
}

TEST(ZeroAmplitudeFit, ToyStatisticsEqualTheGeneralPaths) {
    const std::vector<double> F{5, 1, 2, 2, 1, 5, 3, 3, 3};
    const ScanModel zero = model_of(3, F, {0, 0, 0}, 1);
    // The same nodes through the vectorised sweep, whose log may differ
    // from the C library's in the last place.
    ScanModel general = zero;
    general.no_amplitude = false;
    const fcscan::ToyRun run{11, 3000, 0.9};
    const std::vector<double> blas = fcscan::toy_statistics(zero, {0.5, 1}, run);
    const std::vector<double> swept = fcscan::toy_statistics(general, {0.5, 1}, run);
    ASSERT_EQ(blas.size(), swept.size());
    for (std::size_t t = 0; t < blas.size(); ++t) EXPECT_NEAR(blas[t], swept[t], 1e-12) << t;
}

// The vectorised sweep against the node-by-node fit: shapes that peak in
// every bin, amplitudes that fall, counts from none to thousands.
TEST(NodeSweep, FindsTheLeastDevianceOfTheNodeByNodeFit) {
    const std::size_t nodes = 90, bins = 5;
    std::vector<double> F, A;
    for (std::size_t k = 0; k < nodes; ++k)
        for (std::size_t i = 0; i < bins; ++i) {
            F.push_back(50 + 10 * std::cos(0.1 * k * i));
            A.push_back(k % 11 == 5 ? -20.0 : 3000 * std::pow(std::sin(0.05 * k * (i + 1)), 2));
        }
    const ScanModel model = model_of(bins, F, A, 2);
    ASSERT_TRUE(fcscan::NodeSweep::suits(model));
    fcscan::NodeSweep sweep(model);
    for (int t = 0; t < 200; ++t) {
        std::vector<double> n;
        for (std::size_t i = 0; i < bins; ++i)
            n.push_back(t % 9 == 0 && i == 2 ? 0.0 : std::floor(40 + (t * 37 % 101) * std::pow(1.04, t % 60) * (i + 1) / 3));
        const double want = fcscan::fit_all_nodes(model, n).deviance;
        EXPECT_NEAR(sweep.least_deviance(n.data()), want, 1e-10 * std::max(1.0, want)) << t;
    }
}

TEST(ScanModel, RefusesWhatCannotBeAModel) {
    const std::vector<double> two{1, 2}, three{1, 2, 3}, four{1, 2, 3, 4}, six{1, 2, 3, 4, 5, 6};
    const double nan = std::nan(""), inf = INFINITY;
    struct Bad {
        RowsView F, A;
        double s_max;
        const char* says;
    };
    const std::vector<double> negative{1, -1}, not_finite{1, nan}, infinite{inf, 1}, falls{1, 1}, falling_a{-2, 0};
    for (const Bad& bad : {Bad{{1, 2, two}, {1, 3, three}, 1, "bins"}, Bad{{2, 2, four}, {3, 2, six}, 1, "rows"},
                           Bad{{1, 2, negative}, {1, 2, two}, 1, "negative"},
                           Bad{{1, 2, not_finite}, {1, 2, two}, 1, "not finite"},
                           Bad{{1, 2, infinite}, {1, 2, two}, 1, "not finite"},
                           Bad{{1, 2, falls}, {1, 2, falling_a}, 1, "s = s_max"},
                           Bad{{1, 2, two}, {1, 2, two}, 0, "s_max"}, Bad{{1, 2, two}, {1, 2, two}, -1, "s_max"},
                           Bad{{1, 2, two}, {1, 2, two}, nan, "s_max"}, Bad{{0, 2, {}}, {1, 2, two}, 1, "row"}}) {
        try {
            fcscan::make_scan_model(bad.F, bad.A, bad.s_max);
            ADD_FAILURE() << "accepted: " << bad.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << e.what();
        }
    }
    const ScanModel model = model_of(2, two, two, 1);
    for (const auto& [counts, says] : std::vector<std::pair<std::vector<double>, const char*>>{
             {{1, 2.5}, "whole"}, {{-1, 2}, "negative"}, {{nan, 1}, "finite"}, {{1, 2, 3}, "bins"}, {{2e8, 1}, "1e8"}}) {
        EXPECT_THROW(
            {
                try {
                    fcscan::check_counts(model, counts, "observed");
                } catch (const std::invalid_argument& e) {
                    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
                    throw;
                }
            },
            std::invalid_argument);
    }
}

}  // namespace

namespace {

// The sweep's log against the C library's: within one unit in the last
// place from the least normal double to the largest, and exact at 1.
TEST(VectorLog, IsWithinAUnitInTheLastPlaceOfTheCLibrarys) {
    EXPECT_EQ(fcscan::vector_log(1.0), 0.0);
    for (double x = 2.2250738585072014e-308; x < 1.7e308; x *= 1.0137) {
        for (const double y : {x, 1 + (x - std::floor(x)) - 0.3}) {
            const double want = std::log(y), got = fcscan::vector_log(y);
            EXPECT_LE(std::fabs(got - want), std::fabs(std::nextafter(want, 2 * want) - want)) << y;
        }
    }
}

}  // namespace
