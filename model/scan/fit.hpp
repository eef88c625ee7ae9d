#pragma once

// The Poisson fit of counts n: the deviance D(s, k) = 2 sum_i [mu_i - n_i
// + n_i ln(n_i / mu_i)] = -2 ln L(n | s, k) / L_saturated, its minimum
// over s in [0, s_max] at one node, and over every node.

#include "model/scan/scan_model.hpp"

#include <cstddef>
#include <span>

namespace fcscan {

struct Fit {
    double amplitude = 0;
    std::size_t node = 0;
    double deviance = 0;
};

// D(s, k): +inf where a bin with counts has no expectation.
double deviance_at(const ScanModel& model, std::size_t node, double s, const double* counts);

// The amplitude in [0, s_max] that minimises D at the node, and D there:
// a safeguarded Newton step in s (D is convex in s), to 1e-12 s_max.
// A node without amplitude (its A row zero) fits at s = 0.
Fit fit_node(const ScanModel& model, std::size_t node, const double* counts);

// The minimum over every node; the first node on ties.
Fit fit_all_nodes(const ScanModel& model, std::span<const double> counts);

}  // namespace fcscan
