#include "model/nuisance/end_profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace fc;

namespace {

// A saw-tooth end on [0, 10]: falling with slope -1 and jumping up by
// `rise` at `first` and at `second` (inf: never).
struct Saw {
    double first, second, rise;
    double operator()(double x) const { return 20 - x + rise * ((x >= first) + (x >= second)); }
};

void expect_stretches(const std::vector<Stretch>& got, const std::vector<Stretch>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].from, want[i].from, 1e-8) << what << " " << i;
        EXPECT_NEAR(got[i].to, want[i].to, 1e-8) << what << " " << i;
    }
}

}  // namespace

// Where the end reaches mu, every jump seen: one that rises above the
// samples' fall, and one smaller than the fall over its gap (sampled
// every 1, a jump of 0.4 leaves the gap still falling by 0.6), which a
// root sought across the gap would step over.
TEST(EndProfile, FindsEveryStretchAboveMuAcrossJumps) {
    struct Case {
        Saw saw;
        double mu;
        std::vector<Stretch> want;
        const char* what;
    };
    const Case cases[] = {
        {{INFINITY, INFINITY, 0}, 14.5, {{0, 5.5}}, "no jump"},
        {{3.3, INFINITY, 2.5}, 14.5, {{0, 8.0}}, "a jump above the fall"},
        {{3.3, INFINITY, 2.5}, 17.5, {{0, 2.5}, {3.3, 5.0}}, "a jump lifting the end back past mu"},
        {{6.45, INFINITY, 0.4}, 13.8, {{0, 6.2}, {6.45, 6.6}}, "a hidden jump"},
        {{2.25, 6.45, 0.4}, 14.0, {{0, 6.4}, {6.45, 6.8}}, "two hidden jumps"},
    };
    for (const Case& c : cases) {
        std::vector<double> xs;
        for (int i = 0; i <= 10; ++i) xs.push_back(i);
        const EndProfile profile(c.saw, xs, 1e-11);
        expect_stretches(profile.reaching(c.mu), c.want, c.what);
    }
}

TEST(EndProfile, TakesOneStretchOutOfAnother) {
    const std::vector<Stretch> a{{0, 2}, {3, 5}, {6, 9}};
    const std::vector<Stretch> cut{{1, 3.5}, {7, 8}};
    expect_stretches(without(a, cut), {{0, 1}, {3.5, 5}, {6, 7}, {8, 9}}, "without");
    expect_stretches(without(a, {}), a, "nothing cut");
    expect_stretches(without(a, {{-1, 10}}), {}, "all cut");
}
