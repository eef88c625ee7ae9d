#pragma once

// The model of a scan: expected counts mu_i(s, k) = F[k, i] + s A[k, i]
// for bins i, shape nodes k and an amplitude s in [0, s_max].

#include <cstddef>
#include <span>
#include <vector>

namespace fcscan {

// The largest expectation and count a bin may hold: the pseudo-experiments
// draw from a table of the Poisson law that grows as the root of the mean.
inline constexpr double max_expectation = 1e8;

// The most bins a model may have: a stream numbers its draws in 32 bits.
inline constexpr std::size_t max_bins = 1000000;

// F and A as given: `rows` rows of `bins` values, row-major; one row
// stands for every node.
struct RowsView {
    std::size_t rows = 0;
    std::size_t bins = 0;
    std::span<const double> values;
};

struct ScanModel {
    std::size_t nodes = 0;
    std::size_t bins = 0;
    double s_max = 1;
    std::vector<double> F;  // nodes x bins, node-major
    std::vector<double> A;  // nodes x bins, node-major
    bool no_amplitude = false;  // A is zero everywhere

    const double* f_row(std::size_t node) const { return F.data() + node * bins; }
    const double* a_row(std::size_t node) const { return A.data() + node * bins; }
};

// The model checked: shapes that agree, finite values, expectations from 0
// to max_expectation over the whole range of s, s_max > 0. Throws
// std::invalid_argument naming what is wrong.
ScanModel make_scan_model(const RowsView& F, const RowsView& A, double s_max);

// Counts for the model's bins: whole numbers from 0 to max_expectation.
// Throws std::invalid_argument naming the first one that is not.
void check_counts(const ScanModel& model, std::span<const double> counts, const char* name);

}  // namespace fcscan
