#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"
#include "tests/model/nuisance_brute_force.hpp"

#include <boost/math/special_functions/erf.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

using namespace fc;

namespace {

Nuisance nuisance_of(const brute_nuisance::Case& c) {
    Nuisance u;
    u.b = c.b;
    u.b_sigma = c.b_sigma;
    u.eff = c.eff;
    u.eff_sigma = c.eff_sigma;
    u.pdf = c.lognormal ? NuisancePdf::lognormal : NuisancePdf::gauss;
    return u;
}

const Level ninety = level_with_content(0.9);

}  // namespace

// Two reference cases (90 %, integrated ordering, Gaussian pdfs), to 4 decimals.
TEST(NuisanceInterval, TheTwoPublishedCases) {
    Nuisance eff_uncertain;
    eff_uncertain.eff_sigma = 0.2;
    const Interval first = poisson_interval(1, eff_uncertain, ninety);
    EXPECT_NEAR(first.lower, 0.1056, 5e-5);
    EXPECT_NEAR(first.upper, 4.6394, 5e-5);
    Nuisance b_uncertain;
    b_uncertain.b = 2;
    b_uncertain.b_sigma = 0.5;
    const Interval second = poisson_interval(4, b_uncertain, ninety);
    EXPECT_EQ(second.lower, 0.0);
    EXPECT_NEAR(second.upper, 6.9404, 5e-5);
}

struct ProbabilityCase {
    brute_nuisance::Case c;
    int n;
    double mu;
    int parts = 0;  // Simpson's parts where the default falls short
};

// q against Simpson's rule over the pdfs written out, fine enough for
// 1e-12 where one quantity is uncertain; the 2-D cases to 1e-10.
TEST(NuisanceProbability, MatchesPlainQuadrature) {
    const ProbabilityCase cases[] = {
        {{0, 0, 1, 0.2, false}, 1, 0.3},      {{0, 0, 1, 0.2, false}, 5, 4.0},
        {{0, 0, 1, 0.4, false}, 0, 2.0},      {{0, 0, 1, 2.0, false}, 3, 1.5},   // most of eff' cut at 0
        {{2, 0.5, 1, 0, false}, 4, 1.0},      {{2, 0.5, 1, 0, false}, 0, 0.0},
        {{0.5, 2.0, 1, 0, false}, 2, 0.7},    {{0, 1.0, 1, 0, false}, 1, 0.2},  // any sigma at b = 0
        {{30, 7, 0.01, 0, false}, 60, 2500}, {{5, 1.25, 1, 0.1, false}, 10, 4.0},
        {{1, 0.3, 2, 0.5, false}, 0, 0.5},    {{3, 0, 1, 0.3, true}, 7, 5.0},
        {{3, 1.0, 1, 0, true}, 2, 1.0},       {{3, 1.0, 1, 0.3, true}, 6, 3.0},
        {{10, 2, 1, 0, false}, 80, 5.0},      {{10, 2, 1, 0.1, false}, 60, 5.0},  // far out: q near 1e-20
        // a signal mean eff' mu narrow beside a wide background: the law of
        // lambda rises within a few 1e-6 near eff mu, far from its top
        {{8.69, 2.49, 0.0087, 2.65e-5, false}, 0, 0.1245, 6000}, {{0, 3, 0.0087, 2.65e-5, false}, 1, 0.1245, 6000},
        {{0, 3, 0.0087, 2.65e-5, false}, 0, 0.1245, 6000},
        // a narrow spread beside a large known background, whose rounding
        // is far coarser than the spread
        {{799.716, 0, 33.496, 0.42032, false}, 32, 5.1508e-5}, {{799.716, 0, 33.496, 0.42032, false}, 700, 5.1508e-5},
        // past the counts summed, two Gaussian terms by quadrature: the law
        // of lambda rises within the narrow background's spread just below
        // the count, where eff' mu is cut at 0
        {{500, 0.5, 1, 0.5, false}, 450, 100, 6000},
    };
    for (const auto& [c, n, mu, parts] : cases) {
        const bool two = c.b_sigma > 0 && c.eff_sigma > 0;
        const double plain = brute_nuisance::q(n, mu, c, parts ? parts : two ? 3000 : 40000);
        const double model = nuisance_probability(n, mu, nuisance_of(c));
        EXPECT_NEAR(model / plain, 1.0, two ? 1e-10 : 1e-12)
            << "n " << n << " mu " << mu << " b " << c.b << " +- " << c.b_sigma << " eff " << c.eff << " +- "
            << c.eff_sigma << (c.lognormal ? " lognormal" : " gauss");
    }
}

// Far out in a wide efficiency (counts near 3e4, mu near 4e5) a narrow
// background moves lambda only by its mean: to first order exactly, the
// rest within its variance over the efficiency's, some 1e-13 here. The
// convolution's density lost 1e-11 of its digits in the wide term's
// rounding there, and the quadrature refused the case.
TEST(NuisanceProbability, ANarrowBackgroundBesideAWideEfficiencyCountsByItsMean) {
    const double b_sigma = 0.0130586;
    const double b_mean = b_sigma * std::sqrt(2 / M_PI);  // half-normal
    const brute_nuisance::Case at_mean{b_mean, 0, 0.0167545, 0.0695697, false};
    for (const double mu : {4.1e5, 4.2e5, 1e6}) {
        const double plain = brute_nuisance::q(32788, mu, at_mean, 400000);
        Nuisance u = nuisance_of(at_mean);
        u.b = 0;
        u.b_sigma = b_sigma;
        EXPECT_NEAR(nuisance_probability(32788, mu, u) / plain, 1.0, 1e-11) << "mu " << mu;
    }
}

// Without uncertainties the known-background computation answers, fix
// included, for the mean eff mu.
TEST(NuisanceInterval, WithoutUncertaintyIsTheKnownBackgroundsBitForBit) {
    for (const double b : {0.0, 0.5, 2.5, 3.0, 12.0})
        for (std::int64_t n0 = 0; n0 <= 15; ++n0) {
            Nuisance u;
            u.b = b;
            const Interval known = poisson_interval(n0, b, ninety);
            const Interval got = poisson_interval(n0, u, ninety);
            EXPECT_EQ(got.lower, known.lower) << n0 << " " << b;
            EXPECT_EQ(got.upper, known.upper) << n0 << " " << b;
            u.eff = 4;
            const Interval scaled = poisson_interval(n0, u, ninety);
            EXPECT_EQ(scaled.upper, known.upper / 4);
        }
}

struct BeltCase {
    brute_nuisance::Case c;
    int n0;
    double top, step;
    int stretches;  // of membership, islands included
    int parts = 0;  // Simpson's parts where the default falls short
};

// The interval against the plain construction: every stretch of mu
// whose acceptance set holds n0, the interval running from the first's
// start to the last's end. One case has an island.
TEST(NuisanceInterval, MatchesThePlainConstruction) {
    const BeltCase cases[] = {
        {{0, 0, 1, 0.2, false}, 1, 8, 0.02, 1},
        {{0, 0, 1, 0.2, false}, 3, 12, 0.02, 1},
        {{2, 0.5, 1, 0, false}, 4, 10, 0.02, 1},
        {{1, 0.1, 1, 0, false}, 3, 10, 0.02, 1},
        {{2.5, 0.25, 1, 0, false}, 0, 4, 0.01, 2},  // an island above the first stretch
        {{0.5, 0.2, 2, 0.3, true}, 2, 6, 0.02, 1},
        {{1, 0.3, 1, 0.1, false}, 2, 7, 0.05, 1},
        // spreads wide enough that the truncation at 0 shapes the law
        {{0, 2.0, 1, 0, false}, 3, 10, 0.02, 1},
        {{0, 0, 1, 0.8, false}, 2, 12, 0.05, 1, 1600},
        // an efficiency spread past its estimate: the walk starts where
        // counts near 1e5 meet mu near 1, ln q near -1e6 (refused once)
        {{0, 0, 1, 1.5, false}, 5, 24, 0.05, 1, 1600},
    };
    double largest = 0;
    for (const auto& [c, n0, top, step, count, parts] : cases) {
        const bool two = c.b_sigma > 0 && c.eff_sigma > 0;
        const brute_nuisance::Belt belt(c, 0.9, parts ? parts : two ? 60 : 200);
        const auto stretches = belt.stretches(n0, top, step);
        ASSERT_EQ(static_cast<int>(stretches.size()), count) << "n0 " << n0 << " b " << c.b;
        std::cout << "n0 " << n0 << " b " << c.b << ": " << stretches.front().first << " " << stretches.back().second << "\n";
        const Interval got = poisson_interval(n0, nuisance_of(c), ninety);
        EXPECT_NEAR(got.lower, stretches.front().first, 2e-6) << "n0 " << n0 << " b " << c.b;
        EXPECT_NEAR(got.upper, stretches.back().second, 2e-6) << "n0 " << n0 << " b " << c.b;
        largest = std::max({largest, std::fabs(got.lower - stretches.front().first),
                            std::fabs(got.upper - stretches.back().second)});
    }
    std::cout << "largest difference from the plain construction: " << largest << "\n";
}

// Estimates and spreads near the least double answer as their limit, a
// known background of 0 (a subnormal background and spread looped without
// end; a spread too small to square underflowed the sums).
TEST(NuisanceInterval, TinyEstimatesAnswerAsTheirLimit) {
    const Interval limit = poisson_interval(1, 0.0, ninety, UpperEnd::raw);
    const double tiny[][2] = {{5e-324, 5e-323}, {1e-300, 1e-300}, {0, 1e-200}};
    for (const auto& [b, b_sigma] : tiny) {
        Nuisance u;
        u.b = b;
        u.b_sigma = b_sigma;
        const Interval got = poisson_interval(1, u, ninety);
        EXPECT_NEAR(got.lower, limit.lower, 1e-9) << "b " << b << " +- " << b_sigma;
        EXPECT_NEAR(got.upper, limit.upper, 1e-9 * limit.upper) << "b " << b << " +- " << b_sigma;
    }
}

TEST(NuisanceInterval, RefusesWhatLiesOutsideItsDomain) {
    const auto refused = [](Nuisance u, std::int64_t n0 = 1) {
        EXPECT_THROW(poisson_interval(n0, u, ninety), std::domain_error);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Nuisance u;
    u.b = 1;
    u.b_sigma = 0.5;
    for (const double bad : {-0.1, nan, inf}) {
        Nuisance v = u;
        v.b_sigma = bad;
        refused(v);
        v = u;
        v.eff_sigma = bad;
        refused(v);
    }
    for (const double bad : {0.0, -1.0, 5e-7, 2e6, nan}) {
        Nuisance v = u;
        v.eff = bad;
        refused(v);
    }
    Nuisance v = u;
    v.b_sigma = 10.5;  // above 10 b
    refused(v);
    v = u;
    v.eff_sigma = 10.5;
    refused(v);
    v = u;
    v.b = 2e4;
    refused(v);
    refused(u, 10'001);
    refused(u, -1);
    v = u;
    v.b = 0;
    v.pdf = NuisancePdf::lognormal;  // a log-normal of mean 0
    refused(v);
    EXPECT_THROW(poisson_interval(1, u, level_with_content(1.0)), std::domain_error);
}

// The average upper end: the known background's without uncertainties,
// and, with a background spread far below the counts' own, the known
// background's with raw upper ends (the fix is off with an uncertainty)
// to the integration's accuracy.
TEST(NuisanceSensitivity, MeetsTheKnownBackgroundsAsTheSpreadVanishes) {
    for (const double b : {0.0, 1.5, 4.0}) {
        Nuisance u;
        u.b = b;
        EXPECT_EQ(poisson_sensitivity(u, ninety), poisson_sensitivity(b, ninety));
    }
    Nuisance u;
    u.b = 1.5;
    u.b_sigma = 1e-6;
    EXPECT_NEAR(poisson_sensitivity(u, ninety), poisson_sensitivity(1.5, ninety, UpperEnd::raw), 1e-5);
}

// A background whose spread reaches counts past 1e4 is refused before any
// interval is summed (it summed 1e4 of them first, for hours).
TEST(NuisanceSensitivity, RefusesABackgroundReachingPastTheCounts) {
    for (const auto& [b, b_sigma] : {std::pair{1e4, 1e5}, std::pair{1e4, 1e3}, std::pair{0.0, 5e4}}) {
        Nuisance u;
        u.b = b;
        u.b_sigma = b_sigma;
        EXPECT_THROW(poisson_sensitivity(u, ninety), std::domain_error) << b << " +- " << b_sigma;
    }
}

// Coverage under an efficiency known to 1e-3: the estimates drawn about
// the truth move each interval by about a thousandth, so away from the
// intervals' ends the coverage is the known background's (raw ends, the
// fix being off with an uncertainty).
TEST(NuisanceCoverage, MeetsTheKnownBackgroundsAsTheSpreadVanishes) {
    Nuisance truth;
    truth.eff_sigma = 1e-3;
    const PoissonCoverage known(0.0, ninety, UpperEnd::raw, 4.0);
    for (const double mu : {0.5, 2.5}) EXPECT_NEAR(poisson_coverage(mu, truth, ninety), known.at(mu), 1e-5) << mu;  // 3.4e-6 left out below 4.5 sigma
}

// The coverage curve of eff = 1 +- 0.2, b = 0 at 90 % is computed at every
// mean (it was refused: its search met estimates near 0.1, whose spread
// of twice the estimate lies beyond the model's reach), and agrees with a
// plain midpoint rule over the estimate (from 0.02 to 2.8, each interval
// computed whole, no roots), from 8000 parts: 0.956534 at mu = 2 and
// 0.930717 at mu = 5, which moved by 7e-5 and 1.3e-5 from 2000 parts (an
// indicator's midpoint rule converges only as the part's width). A lower
// end that jumps up as the estimate grows (where its lowest stretch of mu
// vanishes) made two roots give 0.9266 at mu = 5.
TEST(NuisanceCoverage, TheCurveOfAnUncertainEfficiencyIsComputedAtEveryMean) {
    Nuisance truth;
    truth.eff_sigma = 0.2;
    const NuisanceCoverage coverage(truth, ninety);
    for (const double mu : {0.0, 0.25, 1.0, 2.0, 3.0, 5.0, 5.5, 5.75}) {
        const double c = coverage.at(mu);
        EXPECT_GT(c, 0.9) << mu;  // over-covers: the known behaviour of integrating the efficiency out
        if (mu == 0.0) {
            EXPECT_EQ(c, 1.0);  // n = 0 alone, whose lower end is 0 at every estimate
        } else {
            EXPECT_LT(c, 1.0) << mu;
        }
        if (mu == 2.0) {
            EXPECT_NEAR(c, 0.956534, 2e-5);
        }
        if (mu == 5.0) {
            EXPECT_NEAR(c, 0.930717, 5e-5);
        }
    }
}

// An uncertain background: as its spread vanishes the coverage is the
// known background's, raw (the estimate's whole range then gives the
// known interval).
TEST(NuisanceCoverage, AnUncertainBackgroundMeetsTheKnownAsTheSpreadVanishes) {
    Nuisance truth;
    truth.b = 3;
    truth.b_sigma = 1e-3;
    const PoissonCoverage known(3.0, ninety, UpperEnd::raw, 4.0);
    const NuisanceCoverage coverage(truth, ninety);
    for (const double mu : {0.5, 1.0, 2.5}) EXPECT_NEAR(coverage.at(mu), known.at(mu), 1e-6) << mu;
}

// b = 3 +- 1 at 90 % against a plain midpoint rule over the background
// estimate (6000 parts over 6 standard deviations each side, every
// interval computed whole at each part's middle): 0.9245913, 0.9195496,
// 0.9293576, 0.9131459 at mu = 0, 1, 2, 5, which moved by 1.8e-4 from 200
// parts, so good to about 1e-5. The raw upper end jumps up as the
// estimate grows (an island born above it): taking the estimates that
// cover mu as one run between two roots gave 0.91848 at mu = 1.
TEST(NuisanceCoverage, AnUncertainBackgroundMatchesAPlainRuleOverTheEstimate) {
    Nuisance truth;
    truth.b = 3;
    truth.b_sigma = 1;
    const NuisanceCoverage coverage(truth, ninety);
    const std::pair<double, double> grid[] = {{0, 0.9245913}, {1, 0.9195496}, {2, 0.9293576}, {5, 0.9131459}};
    for (const auto& [mu, plain] : grid) EXPECT_NEAR(coverage.at(mu), plain, 5e-5) << mu;
    EXPECT_EQ(coverage.at(1.0), poisson_coverage(1.0, truth, ninety));
}

// Raw upper ends only, something uncertain, and counts of mean up to 50
// (past it, minutes; a background of 1e4 ran without end).
TEST(NuisanceCoverage, RefusesWhatItDoesNotCompute) {
    Nuisance fixed;
    fixed.b = 3;
    fixed.b_sigma = 1;
    fixed.fix_uncertain = true;
    EXPECT_THROW(NuisanceCoverage(fixed, ninety), std::domain_error);
    EXPECT_THROW(NuisanceCoverage(Nuisance{}, ninety), std::domain_error);
    Nuisance large;
    large.b = 1e4;
    large.b_sigma = 3;
    EXPECT_THROW(NuisanceCoverage(large, ninety).at(0), std::domain_error);
}

// A spread too small to move the estimate in a double (every estimate
// read was the truth, and the coverage came out 0) gives the known
// coverage, raw.
TEST(NuisanceCoverage, ASpreadThatCannotMoveTheEstimateGivesTheKnownCoverage) {
    const PoissonCoverage known(3.0, ninety, UpperEnd::raw, 4.0);
    for (const double sigma : {1e-300, 1e-17}) {
        Nuisance truth;
        truth.b = 3;
        truth.b_sigma = sigma;
        EXPECT_EQ(poisson_coverage(1.0, truth, ninety), known.at(1.0)) << sigma;
    }
}

// Both estimates uncertain, as either spread vanishes: the coverage of the
// other alone, which reads its estimate exactly where the two together
// integrate the efficiency's by a rule. A background spread too small to
// move its estimate, and an efficiency's likewise.
TEST(NuisanceCoverage, BothUncertainMeetEachAloneAsTheOtherVanishes) {
    // the efficiency's estimate integrated by its normal score, of either law
    for (const NuisancePdf pdf : {NuisancePdf::gauss, NuisancePdf::lognormal}) {
        Nuisance both;
        both.b = 1;
        both.b_sigma = 1e-300;
        both.eff_sigma = 0.1;
        both.pdf = pdf;
        Nuisance efficiency = both;
        efficiency.b_sigma = 0;
        const NuisanceCoverage together(both, ninety), alone(efficiency, ninety);
        for (const double mu : {1.0, 3.0}) EXPECT_NEAR(together.at(mu), alone.at(mu), 1e-4) << mu;
    }

    Nuisance both;
    both.b = 0.5;
    both.b_sigma = 0.2;
    both.eff_sigma = 1e-300;
    Nuisance background = both;
    background.eff_sigma = 0;
    EXPECT_NEAR(poisson_coverage(1.0, both, ninety), poisson_coverage(1.0, background, ninety), 1e-5);
}

// Against a plain midpoint rule over both estimates (each part's middle
// in probability, every interval computed whole): b = 0.5 +- 0.2,
// eff = 1 +- 0.05, mu = 1, at 90 %. An indicator's midpoint rule
// converges only as the part's width: this rule gave 0.9407924 with
// 16 x 16 parts, 0.9405779 with 32 x 32 and 0.9406890 with 64 x 64 (9
// minutes, run once). The 16 x 16 rule runs here, held to its spread;
// the 64 x 64 value is the reference.
TEST(NuisanceCoverage, BothUncertainMatchAPlainRuleOverBothEstimates) {
    Nuisance truth;
    truth.b = 0.5;
    truth.b_sigma = 0.2;
    truth.eff_sigma = 0.05;
    const double mu = 1;
    const double computed = poisson_coverage(mu, truth, ninety);
    const auto quantile = [](double p, double m, double s) {  // truncated at 0
        const double below = 0.5 * std::erfc(m / s / std::sqrt(2.0));
        return m + s * -std::sqrt(2.0) * boost::math::erfc_inv(2 * (below + p * (1 - below)));
    };
    constexpr int parts = 16;
    const double mean = truth.eff * mu + truth.b;
    double plain = 0;
    for (int i = 0; i < parts; ++i)
        for (int j = 0; j < parts; ++j) {
            Nuisance reported = truth;
            reported.b = quantile((i + 0.5) / parts, truth.b, truth.b_sigma);
            reported.eff = quantile((j + 0.5) / parts, truth.eff, truth.eff_sigma);
            for (int n = 0; n <= 30; ++n) {
                const double p = std::exp(n * std::log(mean) - mean - std::lgamma(n + 1.0));
                const Interval in = poisson_interval(n, reported, ninety, UpperEnd::raw);
                if (in.lower <= mu && mu <= in.upper) plain += p / (parts * parts);
            }
        }
    EXPECT_NEAR(computed, plain, 3e-4);
    EXPECT_NEAR(computed, 0.9406890, 5e-5);
}
