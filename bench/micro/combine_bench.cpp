// The combined channels' speed: one exact interval of 3 channels with
// b_i <= 5 (the goal: 20 ms) and of 5 channels with b_i <= 2 (the goal:
// 1 s), with uncertain backgrounds and yields (the goal: 200 ms); and
// beside them a toy construction at the settings other tools
// use (10 points of mu, 500 toys each), its time and how far its ends
// fall from the exact ones.

#include "model/combine/combine.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

const std::vector<std::vector<fc::Channel>> cases = {
    {{3, 5, 1}, {2, 4, 1}, {6, 3, 1}},
    {{1, 2, 1}, {4, 5, 0.5}, {0, 1, 2}},
    {{2, 0.5, 1}, {3, 3, 1}, {1, 1, 1}},
    {{3, 2, 1}, {2, 2, 1}, {1, 1.5, 1}, {4, 2, 1}, {0, 1, 1}},
    // beside the goals: 5 channels with b_i <= 1, and 4 channels
    {{3, 1, 1}, {2, 1, 1}, {1, 0.5, 1}, {2, 1, 1}, {0, 0.7, 1}},
    {{3, 2, 1}, {2, 1, 1}, {1, 1.5, 1}, {4, 2, 1}},
    {{3, 5, 1}, {2, 4, 1}, {6, 3, 1}, {4, 5, 1}},
};

void combined_interval(benchmark::State& state) {
    const auto& channels = cases[static_cast<std::size_t>(state.range(0))];
    const fc::Level level = fc::level_with_content(0.9);
    state.SetLabel(std::to_string(channels.size()) + " channels");
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(fc::combined_interval(channels, level));
        } catch (const fc::CountSpaceTooLarge& refused) {
            state.SkipWithError(refused.what());
            break;
        }
    }
}
BENCHMARK(combined_interval)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The three-channel cases again, each background uncertain by 0.2 b and
// each yield by 0.1 w (the goal: 200 ms), truncated Gaussians; and with a
// shared relative spread of 0.05 on every yield besides.
std::vector<fc::Channel> uncertain(std::vector<fc::Channel> channels) {
    for (auto& c : channels) {
        c.b_sigma = 0.2 * c.b;
        c.w_sigma = 0.1 * c.w;
    }
    return channels;
}

void combined_uncertain_interval(benchmark::State& state) {
    const auto channels = uncertain(cases[static_cast<std::size_t>(state.range(0))]);
    const fc::CombinedSpread spread{fc::NuisancePdf::gauss, state.range(1) ? 0.05 : 0.0};
    const fc::Level level = fc::level_with_content(0.9);
    state.SetLabel(std::to_string(channels.size()) + " channels" + (state.range(1) ? ", shared 0.05" : ""));
    for (auto _ : state) benchmark::DoNotOptimize(fc::combined_interval(channels, level, {}, spread));
}
BENCHMARK(combined_uncertain_interval)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// -2 ln R(n; mu), the best mean by bisection of the score.
double test_statistic(const std::vector<fc::Channel>& ch, const std::vector<long>& n, double mu) {
    const auto log_l = [&](double m) {
        double s = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const double lambda = ch[i].w * m + ch[i].b;
            s += n[i] == 0 ? -lambda : n[i] * std::log(lambda) - lambda;
        }
        return s;
    };
    const auto score = [&](double m) {
        double s = 0;
        for (std::size_t i = 0; i < n.size(); ++i) s += n[i] * ch[i].w / (ch[i].w * m + ch[i].b) - ch[i].w;
        return s;
    };
    double best = 0;
    if (score(0) > 0) {
        double lo = 0, hi = 1;
        while (score(hi) > 0) hi *= 2;
        for (int i = 0; i < 60; ++i) (score(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
        best = lo;
    }
    return -2 * (log_l(mu) - log_l(best));
}

// Ten points of mu from 0 to twice the exact upper end, 500 toys at each:
// n0 is accepted where its statistic lies below the toys' 90 % point, and
// each end is interpolated between the last point out and the first in.
fc::Interval toy_interval(const std::vector<fc::Channel>& ch, double top, std::mt19937_64& random) {
    std::vector<long> n0;
    for (const auto& c : ch) n0.push_back(c.n);
    std::vector<double> mus, margin;
    for (int k = 0; k < 10; ++k) {
        const double mu = top * k / 9;
        std::vector<double> t;
        std::vector<long> n(ch.size());
        for (int toy = 0; toy < 500; ++toy) {
            for (std::size_t i = 0; i < ch.size(); ++i)
                n[i] = std::poisson_distribution<long>(ch[i].w * mu + ch[i].b)(random);
            t.push_back(test_statistic(ch, n, mu));
        }
        std::sort(t.begin(), t.end());
        mus.push_back(mu);
        margin.push_back(t[449] - test_statistic(ch, n0, mu));  // >= 0: accepted
    }
    fc::Interval interval{0, top};
    const auto cross = [&](int k) { return mus[k] + (mus[k + 1] - mus[k]) * margin[k] / (margin[k] - margin[k + 1]); };
    int first = 0;
    while (first < 10 && margin[first] < 0) ++first;
    if (first > 0 && first < 10) interval.lower = cross(first - 1);
    int last = 9;
    while (last >= 0 && margin[last] < 0) --last;
    if (last >= 0 && last < 9) interval.upper = cross(last);
    return interval;
}

void toy_construction(benchmark::State& state) {
    const auto& channels = cases[static_cast<std::size_t>(state.range(0))];
    const fc::Level level = fc::level_with_content(0.9);
    const fc::Interval exact = fc::combined_interval(channels, level);
    std::mt19937_64 random(2024);
    double off = 0;
    long runs = 0;
    for (auto _ : state) {
        const fc::Interval toys = toy_interval(channels, 2 * exact.upper, random);
        off = std::max({off, std::fabs(toys.lower - exact.lower), std::fabs(toys.upper - exact.upper)});
        ++runs;
    }
    state.counters["largest_end_error"] = off;
    state.counters["exact_upper"] = exact.upper;
    state.SetLabel(std::to_string(channels.size()) + " channels, " + std::to_string(runs) + " constructions");
}
BENCHMARK(toy_construction)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
