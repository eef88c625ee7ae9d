#pragma once

// model/limits: the limits reviewers ask for beside Feldman-Cousins's
// (Roe-Woodroofe, CLs, flat-prior Bayes), expected limits, and the switch
// between methods. It stands on nuisance, poisson and numeric, not gauss.

// The limits a reviewer asks for beside one another, for a count n0 over
// a known background b: one entry that answers for any of them, so that
// tools, sums and coverage need not know which. No I/O.

#include "model/numeric/level.hpp"
#include "model/poisson/poisson.hpp"

#include <cstdint>

namespace fc {

enum class Method {
    fc,     // Feldman-Cousins (model/poisson/poisson.hpp), its upper end raw or fixed
    rw,     // Roe-Woodroofe (model/limits/roe_woodroofe.hpp)
    cls,    // CLs upper limit (model/limits/cls.hpp); lower end 0
    bayes,  // flat-prior Bayesian upper limit (model/limits/bayes_flat.hpp); lower end 0
};

// The interval of `method` for n0; `upper` chooses Feldman-Cousins's
// upper end and is ignored by the others. The domain of
// poisson_interval; std::domain_error outside it.
Interval method_interval(Method method, std::int64_t n0, double b, const Level& level,
                         UpperEnd upper = UpperEnd::fixed);

}  // namespace fc
