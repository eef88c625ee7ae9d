#pragma once

// The root of a function that falls through zero from a point where it is
// not negative: the bracket grows in doubling steps until the function
// has turned, then TOMS 748 closes it. Internal to the model.

#include "model/numeric/root.hpp"

#include <cmath>
#include <stdexcept>

namespace fc {

// g(from) >= 0, g decreasing and eventually negative; `step` a stride of
// the order of the root's distance. Strides start no longer than `from`
// itself, so that a root within a few times a tiny `from` (at a level of
// 1e-300) gets a bracket of its own size.
template <class G>
double falling_root(G g, double from, double step) {
    double lo = from, g_lo = g(lo);
    if (g_lo <= 0) return lo;
    step = std::fmin(step, std::fmax(from, 1e-300));
    for (double hi = lo + step;; step *= 2, hi = lo + step) {
        if (!std::isfinite(hi)) throw std::runtime_error("no upper limit below the largest double");
        const double g_hi = g(hi);
        if (g_hi <= 0) return g_hi == 0 ? hi : find_root(g, lo, hi, g_lo, g_hi);
        lo = hi;
        g_lo = g_hi;
    }
}

}  // namespace fc
