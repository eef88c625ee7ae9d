/*
 * Turns a choice of method into its interval: method_interval checks the count's domain, then
 * method_ends sends the count to that method's own end finder, CLs and flat-prior Bayes giving
 * only an upper end, with 0 as the lower.
 */
#include "model/limits/limit_method.hpp"

#include "model/limits/count_domain.hpp"
#include "model/limits/method_ends.hpp"
#include "model/poisson/ends.hpp"
#include "model/limits/upper_limit_ends.hpp"

#include <stdexcept>

namespace fc {

Interval limits::method_ends(Method method, poisson::Count n0, double b, const Level& level, UpperEnd upper) {
    switch (method) {
        case Method::fc: return poisson::interval_ends(n0, b, level, upper);
        case Method::rw: return roe_woodroofe_ends(n0, b, level);
        case Method::cls: return {0.0, cls_upper(n0, b, level)};
        case Method::bayes: return {0.0, bayes_flat_upper(n0, b, level)};
    }
    // Reached only by a Method value outside the four named ones, such as one cast from an
    // integer.
    throw std::invalid_argument("unknown method");
}

Interval method_interval(Method method, std::int64_t n0, double b, const Level& level, UpperEnd upper) {
    limits::check_count_domain(n0, b, level);
    return limits::method_ends(method, n0, b, level, upper);
}

}  // namespace fc
