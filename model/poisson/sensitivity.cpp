#include "model/poisson/poisson.hpp"

#include "model/poisson/ends.hpp"

#include <boost/math/distributions/poisson.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fc {

// Counts further than 9 standard deviations (and 20 counts) from b
// carry less than 1e-18 of the probability, below what the average's
// digits can show. Near the largest background they run past the largest
// count a user may give, which the model answers all the same.
double poisson_sensitivity(double b, const Level& level, UpperEnd upper) {
    poisson::check_background_and_level(b, level);
    if (b == 0) return poisson::interval_ends(0, 0.0, level, upper).upper;  // n = 0 for certain
    const boost::math::poisson_distribution<double> counts(b);
    const double reach = 9 * std::sqrt(b) + 20;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(b - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(b + reach));
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n)
        sum += boost::math::pdf(counts, static_cast<double>(n)) * poisson::interval_ends(n, b, level, upper).upper;
    return sum;
}

}  // namespace fc
