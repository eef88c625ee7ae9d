/*
 * Finds the distribution of the fit statistic over pseudo-experiments at one point, and from it
 * the critical value. The bin tables are built once at the point's expectation. Toys are drawn in
 * blocks, and each block's stream is keyed by the seed, the point and the block number. The least
 * deviance comes from ZeroAmplitudeFit when the model has no amplitude, from NodeSweep when the
 * model suits it, and otherwise from fit_all_nodes. The optional callback runs before every block
 * and may throw to abandon the run.
 */
#include "model/scan/critical_value.hpp"

#include "model/scan/fit.hpp"
#include "model/scan/node_sweep.hpp"
#include "model/scan/poisson_table.hpp"
#include "model/scan/toy_stream.hpp"
#include "model/scan/zero_amplitude_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace fcscan {

namespace {

// The blocks' numbers go in 32 bits of the streams' counters.
constexpr std::size_t max_toys = std::size_t{1} << 40;

std::vector<PoissonTable> tables_at(const ScanModel& model, const Point& point) {
    std::vector<PoissonTable> tables;
    tables.reserve(model.bins);
    const double* f = model.f_row(point.node);
    const double* a = model.a_row(point.node);
    // One table per bin at that bin's expectation f + s a for the point's node, built once and
    // shared by every block.
    for (std::size_t i = 0; i < model.bins; ++i) tables.emplace_back(f[i] + point.amplitude * a[i]);
    return tables;
}

// counts: toys x bins, row-major, bin by bin within a toy.
std::vector<double> draw_block(const std::vector<PoissonTable>& tables, ToyStream stream, std::size_t toys) {
    std::vector<double> counts(toys * tables.size());
    // The draw order, toy by toy and bin by bin within a toy, fixes which uniform feeds which
    // count; changing it changes every toy for the same seed.
    for (std::size_t t = 0; t < toys; ++t)
        for (std::size_t i = 0; i < tables.size(); ++i) counts[t * tables.size() + i] = tables[i].draw(stream.uniform());
    return counts;
}

// D at the point minus the least D, which the point's own D bounds.
double statistic(double at_point, double least) { return at_point - std::min(least, at_point); }

}  // namespace

void check_point(const ScanModel& model, const Point& point) {
    if (point.node >= model.nodes)
        throw std::invalid_argument("node " + std::to_string(point.node) + " is not below the model's " +
                                    std::to_string(model.nodes) + " nodes");
    // Written as a negated range so that a NaN amplitude is rejected too.
    if (!(point.amplitude >= 0 && point.amplitude <= model.s_max))
        throw std::invalid_argument("amplitude " + std::to_string(point.amplitude) + " is outside [0, s_max]");
}

void check_run(const ToyRun& run) {
    if (run.toys < 1) throw std::invalid_argument("toys must be at least 1");
    // At 1024 toys a block, 2^40 toys make 2^30 blocks, so the block number cast to 32 bits for
    // the stream never wraps.
    if (run.toys > max_toys) throw std::invalid_argument("toys must be at most 2^40");
    if (!(run.cl > 0 && run.cl < 1)) throw std::invalid_argument("cl must be strictly between 0 and 1");
}

std::vector<double> toy_statistics(const ScanModel& model, const Point& point, const ToyRun& run,
                                   const BetweenBlocks& between_blocks) {
    check_point(model, point);
    check_run(run);
    const std::vector<PoissonTable> tables = tables_at(model, point);
    std::unique_ptr<ZeroAmplitudeFit> zero_fit;
    std::unique_ptr<NodeSweep> sweep;
    if (model.no_amplitude)
        zero_fit = std::make_unique<ZeroAmplitudeFit>(model);
    else if (NodeSweep::suits(model))
        sweep = std::make_unique<NodeSweep>(model);
    std::vector<double> statistics;
    statistics.reserve(run.toys);
    // Blocks are counted from zero, and the last one may be short: for example, 2500 toys give
    // blocks of 1024, 1024 and 452.
    for (std::size_t first = 0, block = 0; first < run.toys; first += toys_per_block, ++block) {
        if (between_blocks) between_blocks();
        const std::size_t toys = std::min(toys_per_block, run.toys - first);
        const ToyStream stream(run.seed, point.amplitude, point.node, static_cast<std::uint32_t>(block));
        const std::vector<double> counts = draw_block(tables, stream, toys);
        if (zero_fit) {
            // The zero-amplitude fit takes the whole block at once and returns one least deviance
            // per toy.
            const std::vector<double> least = zero_fit->least_deviances(counts, toys);
            for (std::size_t t = 0; t < toys; ++t)
                statistics.push_back(
                    statistic(deviance_at(model, point.node, point.amplitude, &counts[t * model.bins]), least[t]));
        } else {
            for (std::size_t t = 0; t < toys; ++t) {
                const std::span<const double> n(&counts[t * model.bins], model.bins);
                // NodeSweep when the model suits it, else the plain search over every node.
                const double least = sweep ? sweep->least_deviance(n.data()) : fit_all_nodes(model, n).deviance;
                statistics.push_back(statistic(deviance_at(model, point.node, point.amplitude, n.data()), least));
            }
        }
    }
    return statistics;
}

Critical critical_value(const ScanModel& model, const Point& point, const ToyRun& run,
                        const BetweenBlocks& between_blocks) {
    return critical_from(toy_statistics(model, point, run, between_blocks), run.cl);
}

}  // namespace fcscan
