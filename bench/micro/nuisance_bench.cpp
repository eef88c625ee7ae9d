// The nuisance model's speed: one interval with sigma_b = 0.25 b and
// sigma_eff = 0.1 (the goal: 5 ms for Gaussian terms, 10 ms for
// log-normal ones), and the 21 x 21 table of n0 = 0..20 and b = 0..10 at
// 90 % with both uncertainties (the goal: 3 s on one core). A log-normal
// background needs b > 0: its table's first column is b = 0 with the
// efficiency's spread alone.

#include "model/nuisance/nuisance.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

namespace {

fc::Nuisance both_uncertain(double b, fc::NuisancePdf pdf = fc::NuisancePdf::gauss) {
    fc::Nuisance u;
    u.b = b;
    u.b_sigma = 0.25 * b;
    u.eff_sigma = 0.1;
    u.pdf = pdf;
    return u;
}

// Each call's efficiency differs in its last digits, so that none reuses
// the denominators an earlier one found: one interval as a user's first.
void nuisance_interval(benchmark::State& state, fc::NuisancePdf pdf) {
    const auto n0 = state.range(0);
    const double b = static_cast<double>(state.range(1));
    const fc::Level level = fc::level_with_content(0.9);
    fc::Nuisance u = both_uncertain(b, pdf);
    for (auto _ : state) {
        u.eff = std::nextafter(u.eff, 2.0);
        benchmark::DoNotOptimize(fc::poisson_interval(n0, u, level));
    }
}
BENCHMARK_CAPTURE(nuisance_interval, gauss, fc::NuisancePdf::gauss)->Args({0, 0})->Args({3, 1})->Args({5, 3})->Args({10, 5})->Args({20, 10})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(nuisance_interval, lognormal, fc::NuisancePdf::lognormal)->Args({0, 0})->Args({3, 1})->Args({5, 3})
    ->Args({10, 5})->Args({20, 10})->Unit(benchmark::kMillisecond);

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// One interval as a first call, in CPU time: in a thread of its own, so
// that nothing a thread keeps (the background's shares, the denominators)
// serves it.
double first_call_ms(std::int64_t n0, const fc::Nuisance& u, const fc::Level& level) {
    double ms = 0;
    std::thread alone([&] {
        const double start = thread_cpu_ms();
        benchmark::DoNotOptimize(fc::poisson_interval(n0, u, level));
        ms = thread_cpu_ms() - start;
    });
    alone.join();
    return ms;
}

// The worst of the table's intervals as first calls. On a shared virtual
// machine a thread's CPU clock also counts the ticks the host took from
// it (single calls of 100 ms among cells of 3 ms), which are not the
// interval's cost: each cell is timed three times and keeps the least,
// and the five slowest cells are timed again, fifteen times each, and
// keep the median. The mean is over the cells' least times.
void nuisance_interval_worst(benchmark::State& state, fc::NuisancePdf pdf) {
    const fc::Level level = fc::level_with_content(0.9);
    struct Cell {
        double ms;
        std::int64_t n0;
        double b;
    };
    std::vector<Cell> cells;
    for (auto _ : state)
        for (int i = 0; i <= 20; ++i)
            for (std::int64_t n0 = 0; n0 <= 20; ++n0) {
                double least = INFINITY;
                for (int call = 0; call < 3; ++call)
                    least = std::min(least, first_call_ms(n0, both_uncertain(0.5 * i, pdf), level));
                cells.push_back({least, n0, 0.5 * i});
            }
    double sum = 0;
    for (const Cell& c : cells) sum += c.ms;
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.ms > b.ms; });
    Cell worst{0, 0, 0};
    for (std::size_t k = 0; k < 5 && k < cells.size(); ++k) {
        std::vector<double> again;
        for (int call = 0; call < 15; ++call) again.push_back(first_call_ms(cells[k].n0, both_uncertain(cells[k].b, pdf), level));
        std::nth_element(again.begin(), again.begin() + 7, again.end());
        if (again[7] > worst.ms) worst = {again[7], cells[k].n0, cells[k].b};
    }
    state.counters["worst_ms"] = worst.ms;
    state.counters["worst_n0"] = static_cast<double>(worst.n0);
    state.counters["worst_b"] = worst.b;
    state.counters["mean_ms"] = sum / static_cast<double>(cells.size());
}
BENCHMARK_CAPTURE(nuisance_interval_worst, gauss, fc::NuisancePdf::gauss)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(nuisance_interval_worst, lognormal, fc::NuisancePdf::lognormal)->Unit(benchmark::kSecond)->Iterations(1);

void nuisance_table(benchmark::State& state, fc::NuisancePdf pdf) {
    const fc::Level level = fc::level_with_content(0.9);
    for (auto _ : state)
        for (int i = 0; i <= 20; ++i)
            for (std::int64_t n0 = 0; n0 <= 20; ++n0)
                benchmark::DoNotOptimize(fc::poisson_interval(n0, both_uncertain(0.5 * i, pdf), level));
}
BENCHMARK_CAPTURE(nuisance_table, gauss, fc::NuisancePdf::gauss)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(nuisance_table, lognormal, fc::NuisancePdf::lognormal)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
