#pragma once

// Poisson counts drawn by inverting a table of the law's distribution
// function. The table is built from the mode outwards by the ratios
// p(k+1) / p(k) = mu / (k + 1), with only multiplications, divisions and
// additions, which IEEE arithmetic rounds the same everywhere: the same
// uniform number gives the same count on every platform (the standard
// library's poisson_distribution follows no fixed algorithm).

#include <cstdint>
#include <vector>

namespace fcscan {

class PoissonTable {
public:
    // mu from 0 to max_expectation. The tails beyond 1e-30 of the mode's
    // probability are left out (about 12 standard deviations).
    explicit PoissonTable(double mu);

    // The count whose distribution-function step holds u, for u in [0, 1).
    double draw(double u) const;

private:
    std::uint64_t first_ = 0;             // the count of cdf_[0]
    std::vector<double> cdf_;             // P(count <= first_ + j), the last exactly 1
    std::vector<std::uint32_t> guide_;    // guide_[g]: the first j with cdf_[j] > g / size
};

}  // namespace fcscan
