#pragma once

// The fit over every node, vectorised across nodes: the toys' inner loop.
// Each node starts at the least-squares amplitude and takes a fixed number
// of Newton steps clamped to [0, s_max], all nodes in step, in loops over
// nodes that the compiler vectorises; the nodes whose last step still
// moved go on together, gathered, and any the steps never settle are
// finished by fit_node's safeguarded search. The deviances use vector_log. For models whose expectations are all at least
// min_expectation at both ends of s (so no division meets a zero).

#include "model/scan/scan_model.hpp"

#include <cstddef>
#include <vector>

namespace fcscan {

class NodeSweep {
public:
    static constexpr double min_expectation = 1e-100;

    static bool suits(const ScanModel& model);

    explicit NodeSweep(const ScanModel& model);

    // The least deviance over every node and s in [0, s_max].
    double least_deviance(const double* counts);

private:
    void settle_the_rest(const double* counts, double tolerance);

    const ScanModel& model_;
    std::size_t nodes_;
    std::vector<double> f_, a_;        // bins x nodes: bin-major, a node a lane
    std::vector<double> sum_a_;        // sum_i A[k, i]
    std::vector<double> has_a_;        // 1 where a node has an amplitude, else 0
    std::vector<double> s_, moved_, gradient_, curvature_, deviance_;
    // The nodes still moving after the steps on the whole set, in lanes of their own.
    std::vector<std::size_t> rest_;
    std::vector<double> rest_f_, rest_a_, rest_sum_a_, rest_s_;
    std::vector<char> unsettled_;
};

}  // namespace fcscan
