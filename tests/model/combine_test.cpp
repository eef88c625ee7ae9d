#include "model/combine/combine.hpp"
#include "model/limits/bayes_flat.hpp"
#include "model/limits/cls.hpp"
#include "model/poisson/poisson.hpp"

#include "combine_brute_force.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fc::Channel;

std::vector<brute_combine::Channel> plain(const std::vector<Channel>& channels) {
    std::vector<brute_combine::Channel> out;
    for (const auto& c : channels) out.push_back({c.n, c.b, c.w});
    return out;
}

struct AgainstBrute {
    const char* what;
    std::vector<Channel> channels;
    double cl;
    double grid_top;
    std::size_t stretches;  // how many the plain construction finds
    std::int64_t top = 45;  // each channel's counts in the plain box
};

// The island: at 95 % the set of mu holding n = (0, 0) is two stretches,
// and the upper end is the second one's. Three channels: each end found
// in its own bracket, from starts the sum of deviances proves out. The ties: equal b / w makes every
// cell of the same total count tie with n0 at every mu (and this one has an
// island too: it is b = 7, n0 = 2 of a single count at half the mean).
class CombineAgainstBrute : public testing::TestWithParam<AgainstBrute> {};

TEST_P(CombineAgainstBrute, EndsMatchThePlainConstruction) {
    const auto& c = GetParam();
    const brute_combine::Construction brute(plain(c.channels), c.cl, c.top);
    const auto stretches = brute.stretches(c.grid_top, 0.002);
    ASSERT_EQ(stretches.size(), c.stretches) << c.what;
    const auto interval = fc::combined_interval(c.channels, fc::level_with_content(c.cl));
    EXPECT_NEAR(interval.lower, stretches.front().first, 1e-9) << c.what;
    EXPECT_NEAR(interval.upper, stretches.back().second, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombineAgainstBrute,
    testing::Values(AgainstBrute{"island", {{0, 2, 1}, {0, 1, 2}}, 0.95, 3, 2},
                    AgainstBrute{"ties and island", {{1, 3.5, 1}, {1, 3.5, 1}}, 0.95, 3, 2},
                    AgainstBrute{"lower end above 0", {{2, 0.5, 1}, {3, 3, 1}}, 0.9, 5, 1},
                    AgainstBrute{"a channel without background", {{3, 0, 0.5}, {1, 2, 1.5}}, 0.68, 6, 1},
                    AgainstBrute{"three channels", {{3, 0.5, 1}, {0, 1.5, 1}, {2, 1, 2}}, 0.9, 4, 1, 24}));

// Equal b_i / w_i: the ratio depends on the total count alone, and the
// interval times sum w_i is the single count's for N = sum n_i,
// b = sum b_i, raw.
struct Reduction {
    std::vector<Channel> channels;
    double cl;
};

class CombineReduction : public testing::TestWithParam<Reduction> {};

TEST_P(CombineReduction, EqualsTheSingleCountOfTheTotals) {
    const auto& c = GetParam();
    std::int64_t total = 0;
    double b = 0, w = 0;
    for (const auto& ch : c.channels) {
        total += ch.n;
        b += ch.b;
        w += ch.w;
    }
    const auto level = fc::level_with_content(c.cl);
    const auto single = fc::poisson_interval(total, b, level, fc::UpperEnd::raw);
    const auto combined = fc::combined_interval(c.channels, level);
    EXPECT_NEAR(combined.lower * w, single.lower, 1e-9 * std::max(1.0, single.lower));
    EXPECT_NEAR(combined.upper * w, single.upper, 1e-9 * std::max(1.0, single.upper));
}

INSTANTIATE_TEST_SUITE_P(Cases, CombineReduction,
                         testing::Values(Reduction{{{2, 1.5, 1}, {1, 1.5, 1}}, 0.9},
                                         Reduction{{{4, 1, 1}, {0, 2, 2}, {3, 0.5, 0.5}}, 0.9},
                                         Reduction{{{0, 0, 1}, {0, 0, 3}}, 0.95},
                                         Reduction{{{7, 2.5, 0.25}, {9, 10, 1}}, 0.68},
                                         Reduction{{{1, 3.5, 1}, {1, 3.5, 1}}, 0.95}));

// One channel is the single count's raw interval, of the mean w mu.
TEST(Combine, OneChannelIsTheSingleCountRaw) {
    for (const double cl : {0.68, 0.9, 0.95, 0.99})
        for (const double b : {0.0, 0.5, 3.0, 7.0, 12.5})
            for (const std::int64_t n : {0, 1, 2, 5, 11, 30})
                for (const double w : {1.0, 0.3}) {
                    const auto level = fc::level_with_content(cl);
                    const auto single = fc::poisson_interval(n, b, level, fc::UpperEnd::raw);
                    const auto combined = fc::combined_interval({{n, b, w}}, level);
                    const std::string at = "cl " + std::to_string(cl) + " b " + std::to_string(b) + " n " +
                                           std::to_string(n) + " w " + std::to_string(w);
                    EXPECT_NEAR(combined.lower * w, single.lower, 1e-9 * std::max(1.0, single.lower)) << at;
                    EXPECT_NEAR(combined.upper * w, single.upper, 1e-9 * std::max(1.0, single.upper)) << at;
                }
}

// A background too small to matter gives the interval of none: the best
// mean of a cell is found even where the score's slope at 0 overflows.
TEST(Combine, ATinyBackgroundIsNone) {
    const auto level = fc::level_with_content(0.9);
    const auto none = fc::combined_interval({{5, 0, 1}, {2, 1, 1}}, level);
    ASSERT_GT(none.lower, 1.0);
    for (const double b : {1e-100, 1e-300, 4e-320}) {
        const auto tiny = fc::combined_interval({{5, b, 1}, {2, 1, 1}}, level);
        EXPECT_NEAR(tiny.lower, none.lower, 1e-9) << b;
        EXPECT_NEAR(tiny.upper, none.upper, 1e-9) << b;
    }
}

TEST(Combine, BadChannelsAreNamed) {
    const auto message = [](const std::vector<Channel>& channels) {
        try {
            fc::check_channels(channels);
        } catch (const std::domain_error& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(message({}), "no channels");
    EXPECT_EQ(message({{1, 1, 1}, {-1, 2, 1}}), "channel 2: count -1 outside 0 to 100000");
    EXPECT_EQ(message({{1, -0.5, 1}}), "channel 1: background -0.5 outside 0 to 1e+05");
    EXPECT_EQ(message({{1, 1, 1}, {1, 1, 1}, {1, 1, 0}}), "channel 3: yield 0 outside 1e-06 to 1e+06");
    EXPECT_EQ(message({{1, NAN, 1}}), "channel 1: background nan outside 0 to 1e+05");
    EXPECT_EQ(message({{1, 1, INFINITY}}), "channel 1: yield inf outside 1e-06 to 1e+06");
    EXPECT_THROW(fc::combined_interval({{1, 1, 1}}, fc::level_with_content(1.0)), std::domain_error);
}

// Past the enumeration bound the interval is refused, saying how large.
TEST(Combine, TooLargeACountSpaceIsRefused) {
    const std::vector<Channel> channels(7, Channel{40, 40, 1});
    try {
        fc::combined_interval(channels, fc::level_with_content(0.9));
        FAIL() << "accepted";
    } catch (const fc::CountSpaceTooLarge& e) {
        EXPECT_NE(std::string(e.what()).find("too large to enumerate"), std::string::npos) << e.what();
    }
}

// Stopping between steps: what the hook throws comes through.
TEST(Combine, TheHookStopsTheSearch) {
    struct Stop {};
    int calls = 0;
    const auto hook = [&] {
        if (++calls == 3) throw Stop{};
    };
    EXPECT_THROW(fc::combined_interval({{2, 0.5, 1}, {3, 3, 1}}, fc::level_with_content(0.9), hook), Stop);
}

}  // namespace

namespace {

// The flat-prior limit of one channel is the single count's, over w; of
// two channels with equal b_i / w_i, the summed count's over sum w_i (the
// likelihood's mu-dependence is the total's).
TEST(CombineBayes, ReducesToTheSingleCountsLimit) {
    for (const double cl : {0.68, 0.9, 0.95})
        for (const double b : {0.0, 0.5, 3.0, 12.0})
            for (const std::int64_t n : {0, 1, 3, 10, 50})
                for (const double w : {1.0, 0.3}) {
                    const auto level = fc::level_with_content(cl);
                    const double single = fc::bayes_flat_upper_limit(n, b, level);
                    const auto one = fc::combined_bayes_interval({{n, b, w}}, level);
                    EXPECT_EQ(one.lower, 0.0);
                    EXPECT_NEAR(one.upper * w, single, 1e-10 * std::max(1.0, single)) << cl << " " << b << " " << n;
                    const auto two = fc::combined_bayes_interval({{n, b, w}, {2, 2 * b, 2 * w}}, level);
                    const double summed = fc::bayes_flat_upper_limit(n + 2, 3 * b, level);
                    EXPECT_NEAR(two.upper * 3 * w, summed, 1e-10 * std::max(1.0, summed)) << cl << " " << b << " " << n;
                }
}

}  // namespace

namespace {

// One channel's coverage is the single count's, of its raw intervals, at
// the mean w mu; two channels' lies within the sum of probabilities.
TEST(CombineCoverage, OneChannelIsTheSingleCountsRawCoverage) {
    const auto level = fc::level_with_content(0.9);
    const fc::CombinedCoverage one({{0, 3, 2}}, level, 2.0);
    const fc::PoissonCoverage single(3.0, level, fc::UpperEnd::raw, 4.0);
    for (const double mu : {0.0, 0.3, 0.5, 1.0, 1.37, 2.0}) EXPECT_NEAR(one.at(mu), single.at(2 * mu), 1e-10) << mu;
    const fc::CombinedCoverage two({{0, 0.5, 1}, {0, 1, 1}}, level, 0.5);
    for (const double mu : {0.0, 0.25, 0.5}) {
        EXPECT_GE(two.at(mu), 0.0);
        EXPECT_LE(two.at(mu), 1.0 + 1e-12);
    }
}

}  // namespace

namespace {

// CLs of one channel is the single count's, over w; of channels with equal
// b_i / w_i, the summed count's (q orders cells by their total alone).
TEST(CombineCls, ReducesToTheSingleCountsLimit) {
    for (const double cl : {0.68, 0.9, 0.95})
        for (const double b : {0.0, 0.5, 3.0, 12.0})
            for (const std::int64_t n : {0, 1, 3, 10, 50})
                for (const double w : {1.0, 0.3}) {
                    const auto level = fc::level_with_content(cl);
                    const double single = fc::cls_upper_limit(n, b, level);
                    EXPECT_NEAR(fc::combined_cls_interval({{n, b, w}}, level).upper * w, single,
                                1e-9 * std::max(1.0, single)) << cl << " " << b << " " << n;
                    if (b == 0) continue;
                    const double summed = fc::cls_upper_limit(n + 2, 3 * b, level);
                    EXPECT_NEAR(fc::combined_cls_interval({{n, b, w}, {2, 2 * b, 2 * w}}, level).upper * 3 * w, summed,
                                1e-9 * std::max(1.0, summed)) << cl << " " << b << " " << n;
                }
    // a channel without background answers, as the limit of a small one
    EXPECT_NEAR(fc::combined_cls_interval({{1, 1, 1}, {1, 0, 1}}, fc::level_with_content(0.9)).upper,
                fc::combined_cls_interval({{1, 1, 1}, {1, 1e-30, 1}}, fc::level_with_content(0.9)).upper, 1e-7);
}

}  // namespace
