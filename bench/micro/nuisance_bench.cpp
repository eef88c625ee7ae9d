// The nuisance model's speed: one interval with sigma_b = 0.25 b and
// sigma_eff = 0.1 (the goal: 5 ms), and the 21 x 21 table of n0 = 0..20
// and b = 0..10 at 90 % with both uncertainties (the goal: 3 s on one core).

#include "model/nuisance/nuisance.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

fc::Nuisance both_uncertain(double b) {
    fc::Nuisance u;
    u.b = b;
    u.b_sigma = 0.25 * b;
    u.eff_sigma = 0.1;
    return u;
}

// Each call's efficiency differs in its last digits, so that none reuses
// the denominators an earlier one found: one interval as a user's first.
void nuisance_interval(benchmark::State& state) {
    const auto n0 = state.range(0);
    const double b = static_cast<double>(state.range(1));
    const fc::Level level = fc::level_with_content(0.9);
    fc::Nuisance u = both_uncertain(b);
    for (auto _ : state) {
        u.eff = std::nextafter(u.eff, 2.0);
        benchmark::DoNotOptimize(fc::poisson_interval(n0, u, level));
    }
}
BENCHMARK(nuisance_interval)->Args({0, 0})->Args({3, 1})->Args({5, 3})->Args({10, 5})->Args({20, 10})
    ->Unit(benchmark::kMillisecond);

void nuisance_table(benchmark::State& state) {
    const fc::Level level = fc::level_with_content(0.9);
    for (auto _ : state)
        for (int i = 0; i <= 20; ++i)
            for (std::int64_t n0 = 0; n0 <= 20; ++n0)
                benchmark::DoNotOptimize(fc::poisson_interval(n0, both_uncertain(0.5 * i), level));
}
BENCHMARK(nuisance_table)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
