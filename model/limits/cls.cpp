#include "model/limits/cls.hpp"

#include "model/limits/cls_ratio.hpp"
#include "model/limits/count_domain.hpp"
#include "model/numeric/falling_root.hpp"
#include "model/limits/upper_limit_ends.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The tails are summed as Poisson probabilities (the Bayesian limit, equal
// to this one, solves the same equation through the incomplete gamma
// function's inverse instead, so the two check each other). ln CLs falls
// with mu at a rate of at most 1: the limit is at least -ln(1 - cl),
// where the search starts.

namespace fc {

double limits::cls_upper(Count n0, double b, const Level& level) {
    const double log_alpha = limits::log_alpha(level);
    const auto excess = [&](double mu) { return limits::log_cls_ratio(n0, b, mu) - log_alpha; };
    const double step = std::max(1.0, std::sqrt(static_cast<double>(n0) + b));
    return falling_root(excess, -log_alpha, step);
}

double cls_upper_limit(std::int64_t n0, double b, const Level& level) {
    limits::check_count_domain(n0, b, level);
    return limits::cls_upper(n0, b, level);
}

}  // namespace fc
