#pragma once

// The critical value of the statistic Delta chi^2 = D(s, k) - min D at a
// point (s, k): its cl quantile over pseudo-experiments n ~ Poisson(mu(s, k)),
// drawn in blocks of toys_per_block, each block from its own stream. A
// point's toys, and so its value, depend only on the seed, the point and
// the number of toys: not on which thread, process or machine computes
// it, nor on what it computes before.

#include "model/scan/order_statistics.hpp"
#include "model/scan/scan_model.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace fcscan {

inline constexpr std::size_t toys_per_block = 1024;

struct Point {
    double amplitude = 0;
    std::size_t node = 0;
};

struct ToyRun {
    std::uint64_t seed = 0;
    std::size_t toys = 0;
    double cl = 0.9;
};

// A check between blocks of toys: it throws to stop the computation
// (Ctrl+C), or does nothing.
using BetweenBlocks = std::function<void()>;

// The point checked against the model; toys >= 1, cl in (0, 1). Throws
// std::invalid_argument naming what is wrong.
void check_point(const ScanModel& model, const Point& point);
void check_run(const ToyRun& run);

// The statistic of every toy, in the order of their blocks.
std::vector<double> toy_statistics(const ScanModel& model, const Point& point, const ToyRun& run,
                                   const BetweenBlocks& between_blocks = {});

Critical critical_value(const ScanModel& model, const Point& point, const ToyRun& run,
                        const BetweenBlocks& between_blocks = {});

}  // namespace fcscan
