/*
 * Builds the Roe-Woodroofe belt for one count and background, then reads both ends from it by the
 * membership walk; the public entry checks the domain first, while the internal one does not.
 */
#include "model/limits/roe_woodroofe.hpp"

#include "model/limits/count_domain.hpp"
#include "model/poisson/membership_walk.hpp"
#include "model/limits/method_ends.hpp"
#include "model/limits/roe_woodroofe_belt.hpp"

namespace fc {

Interval limits::roe_woodroofe_ends(Count n0, double b, const Level& level) {
    const RoeWoodroofeBelt belt(n0, b, level);
    return {walk::lower_end(belt), walk::upper_end(belt)};
}

Interval roe_woodroofe_interval(std::int64_t n0, double b, const Level& level) {
    limits::check_count_domain(n0, b, level);
    return limits::roe_woodroofe_ends(n0, b, level);
}

}  // namespace fc
