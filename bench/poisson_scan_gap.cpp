// Where a scan of the background falls short of the fixed upper end: for
// the paper's tables (n0 = 0 to 20; b = 0 to 5 by 0.5, then 6 to 15; the
// four levels), the cells whose exact upper end, rounded half up to two
// decimals, differs from the largest exact raw upper end over a grid of b'
// in [b, b + 1] of step 0.01 or 0.001. Takes about 15 s.

#include "model/poisson/poisson.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double two_decimals(double v) { return std::floor(v * 100 + 0.5) / 100; }

double best_on_grid(std::int64_t n0, double b, const fc::Level& level, int steps) {
    double best = 0;
    for (int k = 0; k <= steps; ++k)
        best = std::max(best, fc::poisson_interval(n0, b + double(k) / steps, level, fc::UpperEnd::raw).upper);
    return best;
}

}  // namespace

int main() {
    std::vector<double> backgrounds;
    for (int i = 0; i <= 10; ++i) backgrounds.push_back(0.5 * i);
    for (int i = 6; i <= 15; ++i) backgrounds.push_back(i);
    std::printf("cl,b,n0,exact,exact_2dp,grid_0.01_2dp,grid_0.001_2dp\n");
    for (const double cl : {std::erf(1 / std::sqrt(2.0)), 0.9, 0.95, 0.99}) {
        const fc::Level level = fc::level_with_content(cl);
        for (const double b : backgrounds)
            for (std::int64_t n0 = 0; n0 <= 20; ++n0) {
                const double exact = fc::poisson_interval(n0, b, level).upper;
                const double coarse = best_on_grid(n0, b, level, 100), fine = best_on_grid(n0, b, level, 1000);
                if (two_decimals(exact) != two_decimals(coarse) || two_decimals(exact) != two_decimals(fine))
                    std::printf("%.4f,%g,%lld,%.5f,%.2f,%.2f,%.2f\n", cl, b, static_cast<long long>(n0), exact,
                                two_decimals(exact), two_decimals(coarse), two_decimals(fine));
            }
    }
    // The list is the result: one that could not be written fails.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("poisson_scan_gap: cannot write the list");
        return 1;
    }
}
