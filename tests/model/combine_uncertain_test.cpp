// The combined channels with uncertain backgrounds, yields and a shared
// yield factor: against a plain construction, against the single uncertain
// count for one channel, and in the limit of a vanishing shared spread.

#include "model/combine/combine.hpp"
#include "model/combine/uncertain.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "model/nuisance/nuisance.hpp"

#include "combine_uncertain_brute_force.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using fc::Channel;
using fc::CombinedSpread;
using fc::NuisancePdf;

struct AgainstBrute {
    const char* what;
    std::vector<Channel> channels;
    CombinedSpread spread;
    double cl;
    std::int64_t top_count;
    double grid_top;
    double grid_step = 0.01;  // the plain construction's, finer than any island
};

class CombineUncertainAgainstBrute : public testing::TestWithParam<AgainstBrute> {};

TEST_P(CombineUncertainAgainstBrute, EndsMatchThePlainConstruction) {
    const auto& c = GetParam();
    brute_uncertain::Model model;
    for (const auto& ch : c.channels) model.ch.push_back({ch.n, ch.b, ch.w, ch.b_sigma, ch.w_sigma});
    model.lognormal = c.spread.pdf == NuisancePdf::lognormal;
    model.shared = c.spread.shared_sigma;
    const brute_uncertain::Construction brute(model, c.cl, c.top_count, 2 * c.grid_top);
    const auto stretches = brute.stretches(c.grid_top, c.grid_step);
    ASSERT_FALSE(stretches.empty()) << c.what;
    const auto interval = fc::combined_interval(c.channels, fc::level_with_content(c.cl), {}, c.spread);
    // Simpson's rules of the construction hold P to about 1e-9
    EXPECT_NEAR(interval.lower, stretches.front().first, 2e-7) << c.what;
    EXPECT_NEAR(interval.upper, stretches.back().second, 2e-7) << c.what;
    std::printf("%s: %zu stretch(es), lower %.12g (plain %.12g), upper %.12g (plain %.12g)\n", c.what,
                stretches.size(), interval.lower, stretches.front().first, interval.upper, stretches.back().second);
}

// The first has a lower end above 0; the second two equal channels, whose
// swapped counts tie at every mu; the third the island of n = (0, 0) at
// 95 %, its backgrounds now uncertain; the fourth a shared factor wide
// enough that its truncation at 0 shows. The fifth has an island at 90 %
// some 0.006 wide, 0.06 above the end of the first stretch (a walk in
// steps of a fifth of a Poisson deviation passed over it); the sixth a
// yield whose Gaussian keeps a density at 0, so that P(n | mu) falls
// only slowly at large mu. The seventh, drawn among random cases, has an
// island some 0.002 wide 0.02 below its main stretch: the lower end is
// the island's.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombineUncertainAgainstBrute,
    testing::Values(
        AgainstBrute{"b and w uncertain, Gaussian", {{2, 0.5, 1, 0.2, 0}, {3, 3, 1, 0, 0.2}}, {}, 0.9, 26, 5},
        AgainstBrute{"ties, log-normal", {{1, 1, 1, 0.3, 0}, {2, 1, 1, 0.3, 0}}, {NuisancePdf::lognormal, 0}, 0.9, 24, 5},
        AgainstBrute{"island, uncertain backgrounds", {{0, 2, 1, 0.1, 0}, {0, 1, 2, 0.1, 0}}, {}, 0.95, 20, 3},
        AgainstBrute{"shared factor", {{1, 0.5, 1}, {2, 1, 2}}, {NuisancePdf::gauss, 0.3}, 0.9, 26, 4},
        AgainstBrute{"narrow island", {{0, 0.5, 1, 0.1, 0}, {0, 3, 1, 0.6, 0}}, {}, 0.9, 20, 1, 0.001},
        AgainstBrute{"yield density at 0", {{1, 0.5, 1, 0, 0.7}, {0, 1, 1, 0.3, 0}}, {}, 0.9, 24, 6},
        AgainstBrute{"island below",
                     {{2, 0.88311279008860422, 1.7764525711129204, 0, 0.57494942358878853},
                      {3, 1.0169801930992772, 1.0065271208344699, 0.12257047531618936, 0}},
                     {}, 0.9, 24, 5, 0.001}));

// One channel is the single uncertain count: its interval raw, and CLs and
// the Bayesian limit of the same estimates; a shared factor on one
// channel is its yield's own relative spread.
struct Single {
    Channel channel;
    CombinedSpread spread;
    std::vector<double> levels{0.68, 0.9, 0.95};
};

class CombineUncertainOneChannel : public testing::TestWithParam<Single> {};

TEST_P(CombineUncertainOneChannel, IsTheSingleUncertainCount) {
    const auto& c = GetParam();
    const Channel& ch = c.channel;
    const double w_sigma = std::hypot(ch.w_sigma, ch.w * c.spread.shared_sigma);
    const fc::Nuisance single{ch.b, ch.b_sigma, ch.w, w_sigma, c.spread.pdf};
    for (const double cl : c.levels) {
        const auto level = fc::level_with_content(cl);
        const auto expected = fc::poisson_interval(ch.n, single, level, fc::UpperEnd::raw);
        const auto combined = fc::combined_interval({ch}, level, {}, c.spread);
        EXPECT_NEAR(combined.lower, expected.lower, 1e-9) << cl;
        EXPECT_NEAR(combined.upper, expected.upper, 1e-9) << cl;
        EXPECT_NEAR(fc::combined_cls_interval({ch}, level, c.spread).upper,
                    fc::cls_upper_limit(ch.n, single, level), 1e-9) << cl;
        if (c.spread.pdf == NuisancePdf::lognormal || w_sigma == 0) {
            EXPECT_NEAR(fc::combined_bayes_interval({ch}, level, c.spread).upper,
                        fc::bayes_flat_upper_limit(ch.n, single, level), 1e-9) << cl;
        }
    }
}

// (A shared factor and a yield spread of its own make two factors, which
// the single count does not have: each is tested alone. A channel with
// both terms log-normal costs minutes here, seconds in the single count:
// each term is tested alone.)
INSTANTIATE_TEST_SUITE_P(
    Cases, CombineUncertainOneChannel,
    testing::Values(Single{{3, 1.5, 1, 0.3, 0}, {}}, Single{{0, 0.5, 1, 0.2, 0}, {}},
                    Single{{5, 2, 2, 1, 0.3}, {}}, Single{{5, 2, 2, 1, 0}, {NuisancePdf::lognormal, 0}}, Single{{5, 2, 2, 0, 0.3}, {NuisancePdf::lognormal, 0}},
                    Single{{1, 0.5, 1, 0.2, 0.1}, {}}, Single{{3, 1.5, 2, 0, 0}, {NuisancePdf::lognormal, 0.2}},
                    Single{{3, 1.5, 2, 0, 0}, {NuisancePdf::gauss, 0.1}},
                    Single{{3, 1.5, 2, 0, 0}, {NuisancePdf::gauss, 0.3}},
                    Single{{2, 0, 1, 0, 0.2}, {NuisancePdf::lognormal, 0}}));

// A shared spread that vanishes meets the known answer, for each method.
TEST(CombineUncertain, VanishingSharedSpreadIsTheKnownAnswer) {
    const std::vector<Channel> channels{{2, 0.5, 1}, {3, 3, 1}};
    const auto level = fc::level_with_content(0.9);
    for (const auto pdf : {NuisancePdf::gauss, NuisancePdf::lognormal}) {
        const CombinedSpread tiny{pdf, 1e-9};
        const auto known = fc::combined_interval(channels, level);
        const auto shared = fc::combined_interval(channels, level, {}, tiny);
        EXPECT_NEAR(shared.lower, known.lower, 1e-8);
        EXPECT_NEAR(shared.upper, known.upper, 1e-8);
        EXPECT_NEAR(fc::combined_cls_interval(channels, level, tiny).upper,
                    fc::combined_cls_interval(channels, level).upper, 1e-8);
        // (a truncated Gaussian factor keeps a density at 0: no Bayesian limit)
        if (pdf == NuisancePdf::lognormal) {
            EXPECT_NEAR(fc::combined_bayes_interval(channels, level, tiny).upper,
                        fc::combined_bayes_interval(channels, level).upper, 1e-8);
        }
    }
}

// A spread widens the interval's upper end: a check that the spreads are
// used, and in the right direction.
TEST(CombineUncertain, SpreadsWidenTheUpperEnd) {
    const auto level = fc::level_with_content(0.9);
    const std::vector<Channel> known{{2, 0.5, 1}, {3, 3, 1}};
    const double base = fc::combined_interval(known, level).upper;
    EXPECT_GT(fc::combined_interval({{2, 0.5, 1, 0, 0.3}, {3, 3, 1, 0, 0.3}}, level).upper, base + 1e-3);
    EXPECT_GT(fc::combined_interval(known, level, {}, {NuisancePdf::gauss, 0.3}).upper, base + 1e-3);
}

// With b = 0 in a channel CLs answers, as the limit of small backgrounds
// (whose corners the closed form sums).
TEST(CombineUncertain, ClsWithABackgroundOfZeroIsTheLimit) {
    const auto level = fc::level_with_content(0.9);
    for (const std::int64_t n : {0, 1, 3}) {
        const double zero = fc::combined_cls_interval({{2, 0.5, 1}, {n, 0, 2}}, level).upper;
        const double small = fc::combined_cls_interval({{2, 0.5, 1}, {n, 1e-30, 2}}, level).upper;
        EXPECT_NEAR(zero, small, 1e-7) << n;
    }
    // the cells summed one by one equal the closed form where both answer
    const std::vector<Channel> known{{2, 0.5, 1}, {3, 3, 1}, {1, 1, 0.5}};
    const std::vector<Channel> barely{{2, 0.5, 1, 1e-13, 0}, {3, 3, 1}, {1, 1, 0.5}};
    EXPECT_NEAR(fc::combined_cls_interval(barely, level).upper, fc::combined_cls_interval(known, level).upper, 1e-9);
}

// The caller's hook is called between the steps, and what it throws ends
// the search.
TEST(CombineUncertain, StopsBetweenSteps) {
    struct Stop {};
    int calls = 0;
    const fc::BetweenSteps hook = [&] {
        if (++calls > 5) throw Stop{};
    };
    const std::vector<Channel> channels{{2, 0.5, 1, 0.1, 0.1}, {3, 3, 1, 0.6, 0.1}};
    EXPECT_THROW(fc::combined_interval(channels, fc::level_with_content(0.9), hook), Stop);
    calls = 0;
    EXPECT_THROW(fc::combined_cls_interval(channels, fc::level_with_content(0.9), {}, hook), Stop);
}

TEST(CombineUncertain, RefusalsNameTheChannel) {
    const auto level = fc::level_with_content(0.9);
    const auto message = [&](const std::vector<Channel>& channels, CombinedSpread spread = {}) {
        try {
            fc::combined_interval(channels, level, {}, spread);
        } catch (const std::domain_error& e) {
            return std::string(e.what());
        }
        return std::string("answered");
    };
    EXPECT_EQ(message({{1, 1}, {1, 2, 1, 25, 0}}), "channel 2: b_sigma 25 above 10 b");
    EXPECT_EQ(message({{1, 1, 1, 0, 11}}), "channel 1: w_sigma 11 above 10 w");
    EXPECT_EQ(message({{1, 1, 1, -1, 0}}), "channel 1: b_sigma -1 is not a finite number >= 0");
    EXPECT_EQ(message({{1, 1, 1, 0, NAN}}), "channel 1: w_sigma nan is not a finite number >= 0");
    EXPECT_EQ(message({{1, 1}, {20000, 1, 1, 1, 0}}), "channel 2: count 20000 above 10000 (with an uncertainty)");
    EXPECT_EQ(message({{1, 0, 1, 0.5, 0}}, {NuisancePdf::lognormal, 0}),
              "channel 1: b_sigma 0.5 needs b > 0: a log-normal background cannot have mean 0");
    EXPECT_EQ(message({{1, 1}}, {NuisancePdf::gauss, -0.1}), "shared sigma -0.1 outside 0 to 10");
    EXPECT_THROW(fc::CombinedCoverage({{0, 1, 1, 0.1, 0}}, level, 1.0), std::domain_error);
}

}  // namespace

// Every cell's probability from the per-mu tables (summed over the shared
// factor's nodes as plain numbers, or as logarithms where those would lose
// their digits) is the one the model computes for that count vector
// alone. Each vector alone costs a term per channel and node: some 25
// cells spread over an enumerated space.
double tables_against_each_vector(const fc::combine::UncertainModel& model, const fc::combine::UncertainSpace& space,
                                  const std::vector<std::size_t>& cells, double mu) {
    fc::combine::Tables tables(model, space);
    tables.at(mu);
    double worst = 0;
    for (const std::size_t c : cells) {
        const double own = model.log_probability([&](std::size_t i) { return space.count(i, c); }, mu);
        worst = std::max(worst, std::fabs(tables.log_probability(c) - own) / std::max(1.0, std::fabs(own)));
    }
    return worst;
}

TEST(CombineUncertain, TablesGiveEachCellsOwnProbability) {
    for (const auto pdf : {NuisancePdf::gauss, NuisancePdf::lognormal}) {
        const std::vector<Channel> channels{{3, 2, 1, 0.4, 0.1}, {9, 0.2, 2, 0.1, 0.3}};
        fc::combine::UncertainModel model(channels, {pdf, 0.2});
        model.settle_nodes({model.observed()}, {1.0, 4.0});
        const auto space = fc::combine::enumerate_uncertain(model, 0.0, 8.0, 1e-12, false, {});
        std::vector<std::size_t> picked;
        for (std::size_t c = 0; c < space.cells(); c += std::max<std::size_t>(1, space.cells() / 25)) picked.push_back(c);
        picked.push_back(space.cells() - 1);
        for (const double mu : {0.3, 8.0})
            EXPECT_LT(tables_against_each_vector(model, space, picked, mu), 1e-13) << "mu = " << mu;
    }
}

// Cells made by hand, half the channels' counts far above their means and
// half far below, so that at every node the product is below 1e-280 of
// the channels' tops together: the plain sum would lose its digits.
TEST(CombineUncertain, TablesKeepTheDigitsOfFarCells) {
    const std::vector<Channel> channels(6, Channel{0, 1, 1, 0.2, 0});
    fc::combine::UncertainModel model(channels, {NuisancePdf::gauss, 0.3});
    model.settle_nodes({model.observed()}, {1.0});
    fc::combine::UncertainSpace space;
    space.first.assign(6, 0);
    space.width.assign(6, 401);
    space.at = {{0, 400, 150}, {0, 0, 150}, {0, 400, 150}, {0, 0, 150}, {0, 400, 150}, {0, 0, 150}};
    const double mu = 150;
    const auto& nodes = model.nodes();
    // how far below the tops together the best node's product lies
    const auto depth = [&](std::size_t c) {
        double tops = *std::max_element(nodes.log_weight.begin(), nodes.log_weight.end()), best = -INFINITY;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            double top = -INFINITY;
            for (std::size_t j = 0; j < nodes.size(); ++j)
                top = std::max(top, model.log_term(i, space.count(i, c), nodes.f[j] * mu));
            tops += top;
        }
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            double sum = nodes.log_weight[j];
            for (std::size_t i = 0; i < channels.size(); ++i) sum += model.log_term(i, space.count(i, c), nodes.f[j] * mu);
            best = std::max(best, sum);
        }
        return best - tops;
    };
    EXPECT_LT(depth(1), std::log(1e-280)) << depth(1);
    EXPECT_LT(tables_against_each_vector(model, space, {0, 1, 2}, mu), 1e-13);
}

// The sums of the whole box at once are each cell's own, digit for digit:
// the box's index of a cell built here from its counts, channel 0's
// varying fastest.
TEST(CombineUncertain, BoxSumsAreEachCellsOwn) {
    for (const auto pdf : {NuisancePdf::gauss, NuisancePdf::lognormal}) {
        const std::vector<Channel> channels{{3, 2, 1, 0.4, 0.1}, {1, 0.5, 2, 0.1, 0.3}, {4, 1, 0.5, 0, 0.2}};
        fc::combine::UncertainModel model(channels, {pdf, 0.1});
        model.settle_nodes({model.observed()}, {1.0, 4.0});
        const auto space = fc::combine::enumerate_uncertain(model, 0.0, 6.0, 1e-12, false, {});
        ASSERT_GT(model.nodes().size(), 1u);
        for (const double mu : {0.4, 2.5, 6.0}) {
            fc::combine::Tables tables(model, space);
            tables.at(mu);
            std::vector<double> sums;
            tables.box_sums(sums);
            std::size_t box = 1;
            for (const std::size_t w : space.width) box *= w;
            ASSERT_EQ(sums.size(), box);
            std::size_t differ = 0;
            for (std::size_t c = 0; c < space.cells(); ++c) {
                std::size_t index = 0;
                for (std::size_t i = channels.size(); i-- > 0;) index = index * space.width[i] + space.at[i][c];
                if (tables.probability(c, sums[index]) != tables.probability(c)) ++differ;
            }
            EXPECT_EQ(differ, 0u) << "mu = " << mu;
        }
    }
}

// What the ranking bound over a stretch stands on: ln P(n | s) - N ln s,
// N the cell's total count, is convex in s whatever the pdfs, here with
// the quadratures as computed. Second differences on an even grid of s,
// against each value's rounding; and ln P itself, for the same cells, is
// not convex everywhere (so the check sees what it looks for).
TEST(CombineUncertain, LogProbabilityLessNLogSIsConvex) {
    struct Case {
        std::vector<Channel> channels;
        CombinedSpread spread;
    };
    const std::vector<Case> cases{
        {{{2, 0.5, 1, 0.1, 0.1}, {3, 3, 1, 0.6, 0.1}}, {NuisancePdf::gauss, 0.05}},
        {{{2, 0.5, 1, 0.1, 0.1}, {3, 3, 1, 0.6, 0.1}}, {NuisancePdf::lognormal, 0.3}},
        {{{1, 0.5, 1, 0, 0.7}, {0, 1, 1, 0.3, 0}}, {NuisancePdf::gauss, 0.5}},
        {{{6, 1, 2, 0.5, 0}, {1, 0, 1, 0, 0.3}, {9, 4, 1}}, {NuisancePdf::gauss, 0.2}},
    };
    const std::vector<std::vector<std::int64_t>> vectors{{0, 0}, {2, 3}, {7, 1}, {0, 12}};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        fc::combine::UncertainModel model(cases[k].channels, cases[k].spread);
        model.settle_nodes({model.observed()}, {1.0, 4.0});
        double most_bent_down = 0, ln_p_bent_down = 0;
        for (auto n : vectors) {
            n.resize(cases[k].channels.size(), 1);
            double total = 0;
            for (const auto x : n) total += static_cast<double>(x);
            const auto v = [&](double s) {
                return model.log_probability([&](std::size_t i) { return n[i]; }, s) - total * std::log(s);
            };
            const double h = 0.02;
            for (double s = h; s < 12; s += h) {
                const double second = v(s - 0.5 * h) + v(s + 0.5 * h) - 2 * v(s);
                const double scale = 1e-12 * (1 + std::fabs(v(s)));
                most_bent_down = std::min(most_bent_down, second / scale);
                const double ln_p = second + total * (std::log(s - 0.5 * h) + std::log(s + 0.5 * h) - 2 * std::log(s));
                ln_p_bent_down = std::min(ln_p_bent_down, ln_p);
            }
        }
        EXPECT_GE(most_bent_down, -8.0) << "case " << k;
        std::printf("case %zu: least second difference %.3g of rounding, of ln P %.3g\n", k, most_bent_down, ln_p_bent_down);
        EXPECT_LT(ln_p_bent_down, -1e-6) << "case " << k;
    }
}
