#pragma once

// The expected upper limit of an experiment that sees background alone:
// the distribution of U(n) over n ~ Poisson(b), as its mean and as the
// median with the points a band of one and two standard deviations
// quotes, for any method. No I/O.

#include "model/numeric/level.hpp"
#include "model/limits/limit_method.hpp"

#include <cstdint>
#include <functional>

namespace fc {

// Each point is the smallest limit whose cumulative probability reaches
// Phi(-2), Phi(-1), 1/2, Phi(1) and Phi(2) (2.275 %, 15.87 %, 50 %,
// 84.13 %, 97.725 %) of that discrete distribution: its limits sorted by
// value, since a limit need not grow with n.
struct ExpectedLimits {
    double mean;
    double minus2, minus1, median, plus1, plus2;
};

// For any upper limit U(n), n >= 0 (past the largest count a user may
// give, as b + 9 sqrt(b) + 20 reaches). 0 <= b <= 1e7.
// `between` is called before each count's limit: the caller's chance to
// stop a long call (Roe-Woodroofe's, a minute at b = 2e4) by throwing.
ExpectedLimits expected_upper_limits(double b, const std::function<double(std::int64_t)>& upper_limit,
                                     const std::function<void()>& between = {});

// Roe-Woodroofe's belt is built afresh for every count (it depends on the
// count seen), some 10 ms each far out: past this background the some
// 18 sqrt(b) intervals the points need would take minutes, and are refused.
inline constexpr double roe_woodroofe_expected_largest_background = 1e5;

// For one method; Feldman-Cousins's mean is poisson_sensitivity's.
// std::domain_error for b outside 0 to 1e7 (1e5 for Roe-Woodroofe) or cl
// outside (0, 1).
ExpectedLimits poisson_expected(double b, const Level& level, Method method, UpperEnd upper = UpperEnd::fixed,
                                const std::function<void()>& between = {});

}  // namespace fc
