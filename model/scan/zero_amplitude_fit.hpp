#pragma once

// The fit over every node when the model has no amplitude (A = 0): the
// minimum over k of sum_i F[k, i] - n_i ln F[k, i], for a block of toys at
// once, a matrix product (counts x ln F^T) done by the BLAS. The BLAS's
// rounding depends on the machine's kernels, so its scores only pick the
// nodes within their error bound of the least; the deviance of those is
// then computed exactly as fit_node does, and the answer is bit for bit
// that of fit_all_nodes.

#include "model/scan/scan_model.hpp"

#include <cstddef>
#include <vector>

namespace fcscan {

class ZeroAmplitudeFit {
public:
    explicit ZeroAmplitudeFit(const ScanModel& model);

    // counts: toys x bins, row-major. The least deviance of each toy.
    std::vector<double> least_deviances(const std::vector<double>& counts, std::size_t toys) const;

private:
    const ScanModel& model_;
    std::vector<double> log_f_;                          // nodes x bins; ln 0 kept as 0 (see zero_nodes_)
    std::vector<double> sum_f_;                          // sum_i F[k, i]
    std::vector<double> largest_log_;                    // max_k |ln F[k, i]|, for the error bound
    double largest_sum_ = 0;
    std::vector<std::vector<std::size_t>> zero_nodes_;   // for each bin, the nodes with F = 0 there
};

}  // namespace fcscan
