// The coverage of fcpoisson's intervals, through the tool: never below
// the level on a fine grid of mu or at either side of a change point, for
// several backgrounds and levels, raw and fixed; the fix never lowers it;
// the tool's value is the sum a reader would compute from the intervals;
// and every acceptance set lies inside the counts whose intervals hold mu.

#include "fcpoisson_run.hpp"

#include <gtest/gtest.h>

#include <boost/math/distributions/poisson.hpp>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace fcgauss_test;

// The ends are exact to 1e-9 relative; a coverage read right beside one
// may differ from the exact by its slope times that.
constexpr double slack = 1e-7;

const char* const backgrounds[] = {"0", "0.5", "1.3", "3", "7", "12.25"};
const char* const levels = "68.27,90,95,99";
const char* const grid = "0:20:0.005";

// Coverage rows (b, cl, mu, C) keyed by cl, in order of mu.
std::map<double, std::vector<std::vector<double>>> by_level(const std::vector<std::vector<double>>& rows) {
    std::map<double, std::vector<std::vector<double>>> levels;
    for (const auto& row : rows) levels[row[1]].push_back(row);
    return levels;
}

TEST(FcpoissonCoverage, NeverBelowTheLevelOnAFineGridAndTheFixOnlyRaisesIt) {
    for (const char* b : backgrounds) {
        const Outcome fixed = run_fcpoisson({"--coverage", "--format", "csv", "--cl", levels, "--mu", grid, b});
        const Outcome raw = run_fcpoisson({"--coverage", "--raw", "--format", "csv", "--cl", levels, "--mu", grid, b});
        ASSERT_EQ(fixed.status, 0) << fixed.err;
        ASSERT_EQ(raw.status, 0) << raw.err;
        EXPECT_EQ(lines_of(fixed.out).front(), "b,cl,mu,coverage,fix");
        EXPECT_EQ(lines_of(raw.out).front(), "b,cl,mu,coverage,fix");
        EXPECT_EQ(lines_of(fixed.out).back().substr(lines_of(fixed.out).back().rfind(',')), ",true");
        EXPECT_EQ(lines_of(raw.out).back().substr(lines_of(raw.out).back().rfind(',')), ",false");
        const auto fixed_rows = csv_rows(fixed.out), raw_rows = csv_rows(raw.out);
        ASSERT_EQ(fixed_rows.size(), 4u * 4001u);
        ASSERT_EQ(raw_rows.size(), fixed_rows.size());
        for (std::size_t k = 0; k < fixed_rows.size(); ++k) {
            const double cl = fixed_rows[k][1], mu = fixed_rows[k][2];
            ASSERT_EQ(raw_rows[k][2], mu);
            EXPECT_GE(raw_rows[k][3], cl - slack) << "raw, b = " << b << ", cl = " << cl << ", mu = " << mu;
            EXPECT_GE(fixed_rows[k][3], raw_rows[k][3]) << "b = " << b << ", cl = " << cl << ", mu = " << mu;
            EXPECT_LE(fixed_rows[k][3], 1 + 1e-12);
        }
    }
}

// Between change points the covering set is fixed and its probability
// unimodal, so the one-sided limits at the change points hold the least
// values of all.
TEST(FcpoissonCoverage, NeverBelowTheLevelAtEitherSideOfAChange) {
    for (const char* b : backgrounds)
        for (const bool raw : {true, false}) {
            std::vector<std::string> args{"--coverage", "--format", "csv", "--cl", levels, b};
            if (raw) args.insert(args.begin(), "--raw");
            const char* upper = raw ? "raw" : "fixed";
            const Outcome r = run_fcpoisson(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(lines_of(r.out).front(), "b,cl,mu,below,above,fix");
            for (const auto& [cl, rows] : by_level(csv_rows(r.out))) {
                ASSERT_GT(rows.size(), 10u);
                EXPECT_EQ(rows.front()[2], 0);
                for (std::size_t k = 0; k < rows.size(); ++k) {
                    EXPECT_GE(rows[k][3], cl - slack) << upper << " b = " << b << " mu = " << rows[k][2];
                    EXPECT_GE(rows[k][4], cl - slack) << upper << " b = " << b << " mu = " << rows[k][2];
                    if (k > 0) {
                        EXPECT_GT(rows[k][2], rows[k - 1][2]);
                    }
                }
                EXPECT_LE(rows.back()[2], 20);
            }
        }
}

// The coverage a reader computes from the tool's own intervals: P(n | mu
// + b) summed over the n whose [lower, upper] holds mu.
TEST(FcpoissonCoverage, IsTheSumOverTheCountsWhoseIntervalsHoldMu) {
    const std::vector<std::string> mus{"0", "0.3", "1.08", "2.5", "4.42", "7.7", "11"};
    std::string mu_list;
    for (const std::string& mu : mus) mu_list += (mu_list.empty() ? "" : ",") + mu;
    for (const char* b : {"0", "3", "6.5"}) {
        const Outcome coverage = run_fcpoisson({"--coverage", "--format", "csv", "--cl", "90", "--mu", mu_list, b});
        ASSERT_EQ(coverage.status, 0) << coverage.err;
        const auto rows = csv_rows(coverage.out);
        ASSERT_EQ(rows.size(), mus.size());
        std::vector<std::string> args{"--format", "csv", "--cl", "90"};
        for (int n = 0; n <= 80; ++n) args.insert(args.end(), {std::to_string(n), b});
        const Outcome intervals = run_fcpoisson(args);
        ASSERT_EQ(intervals.status, 0);
        const auto ends = csv_rows(intervals.out);
        for (const auto& row : rows) {
            const double mu = row[2];
            double sum = 0;
            for (const auto& end : ends)
                if (end[3] <= mu && mu <= end[4]) {
                    if (mu + end[1] == 0) sum += end[0] == 0;
                    else sum += boost::math::pdf(boost::math::poisson_distribution<>(mu + end[1]), end[0]);
                }
            EXPECT_NEAR(row[3], sum, 1e-12) << "b = " << b << ", mu = " << mu;
        }
    }
}

// At the largest background the count bound allows, the same sum over the
// 20000 counts around it; the tool sums a run of covering counts by its
// two tails, the reader term by term.
TEST(FcpoissonCoverage, IsTheSumOfTheTermsAtALargeBackground) {
    const double b = 690000;
    const Outcome coverage =
        run_fcpoisson({"--coverage", "--format", "csv", "--cl", "90", "--mu", "0,3e-6,1e-5,0.5", "690000"});
    ASSERT_EQ(coverage.status, 0) << coverage.err;
    std::string pairs;
    for (int n = 680000; n <= 700000; ++n) pairs += std::to_string(n) + " 690000\n";
    const Outcome intervals = run_fcpoisson({"--format", "csv", "--cl", "90", "-f", "-"}, input(pairs));
    ASSERT_EQ(intervals.status, 0) << intervals.err;
    const auto ends = csv_rows(intervals.out);
    for (const auto& row : csv_rows(coverage.out)) {
        const double mu = row[2];
        const boost::math::poisson_distribution<> counts(mu + b);
        double sum = 0;
        for (const auto& end : ends)
            if (end[3] <= mu && mu <= end[4]) sum += boost::math::pdf(counts, end[0]);
        EXPECT_GT(sum, 0.9 - 1e-7);
        EXPECT_NEAR(row[3], sum, 1e-12) << "mu = " << mu;
    }
}

// A list of mu at a large background costs a scan of the intervals per mu,
// not a sum of 20000 terms: 10001 values took a minute, and take well
// under a second (the bound leaves room for a loaded machine).
TEST(FcpoissonCoverage, ALongListAtALargeBackgroundIsQuick) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome r = run_fcpoisson({"--coverage", "--format", "csv", "--cl", "90", "--mu", "0:1e-5:1e-9", "690000"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(csv_rows(r.out).size(), 10001u);
    EXPECT_LT(took.count(), 15) << "seconds";
}

// A raw interval is the span of every mu whose acceptance set holds n, so
// each set lies inside the counts whose intervals hold its mu.
TEST(FcpoissonCoverage, AcceptanceSetsLieInsideTheCoveringCounts) {
    for (const char* b : {"0", "3", "7"}) {
        const Outcome sets =
            run_fcpoisson({"--acceptance", "--format", "csv", "--cl", "90,95", "--mu", "0:15:0.01", b});
        ASSERT_EQ(sets.status, 0) << sets.err;
        EXPECT_EQ(lines_of(sets.out).front(), "b,cl,mu,n1,n2");
        std::vector<std::string> args{"--raw", "--format", "csv", "--cl", "90,95"};
        for (int n = 0; n <= 60; ++n) args.insert(args.end(), {std::to_string(n), b});
        const Outcome intervals = run_fcpoisson(args);
        ASSERT_EQ(intervals.status, 0);
        std::map<std::pair<double, double>, std::pair<double, double>> ends;  // (n, cl) -> (lower, upper)
        for (const auto& end : csv_rows(intervals.out)) ends[{end[0], end[2]}] = {end[3], end[4]};
        for (const auto& set : csv_rows(sets.out)) {
            const double cl = set[1], mu = set[2];
            ASSERT_LE(set[3], set[4]);
            for (double n = set[3]; n <= set[4]; ++n) {
                const auto [lower, upper] = ends.at({n, cl});
                EXPECT_LE(lower, mu * (1 + 1e-9)) << "b = " << b << ", cl = " << cl << ", mu = " << mu << ", n = " << n;
                EXPECT_GE(upper * (1 + 1e-9), mu) << "b = " << b << ", cl = " << cl << ", mu = " << mu << ", n = " << n;
            }
        }
    }
}

}  // namespace
