#include "model/poisson/caps.hpp"

#include <algorithm>
#include <cmath>

namespace fc::poisson {

namespace {

// The walk from a cap to the interval's end is exact: the cap need be
// no closer than a fraction of a count.
constexpr double close_enough = 0.25;
// A point where ok() holds, within close_enough of where it stops
// holding: ok(holds) is true, ok(fails) false, and it changes once in
// between.
template <class Ok>
double edge(Ok ok, double holds, double fails) {
    while (std::fabs(fails - holds) > close_enough) {
        const double mid = holds + 0.5 * (fails - holds);
        (ok(mid) ? holds : fails) = mid;
    }
    return holds;
}

}  // namespace

// Above the mean, the counts ranked before n0 run from n0 + 1 at least up
// to the mirror count c* > s whose distance from s is -ln R(n0), since
// every count between s and c* has the larger ratio. So they hold at
// least 1 - P(N <= n0) - P(N >= c*). R(n0) is largest for the largest
// background, where -ln R(n0) >= d(s) = D(n0, s) - D(n0, M), with
// M = max(n0, b_top). By Chernoff P(N >= c*) <= exp(-d), and both terms
// fall as s grows.
double upper_cap(Count n0, double b_top, const Level& level) {
    const double n = static_cast<double>(n0);
    const double m = std::max(n, b_top);
    const auto distance = [&](double s) { return half_deviance(n, s) - half_deviance(n, m); };
    const auto out_for_good = [&](double s) { return count_at_most(n0, s) + std::exp(-distance(s)) <= level.alpha; };
    double failed = m, step = std::max(1.0, std::sqrt(m));
    while (!out_for_good(m + step)) {
        failed = m + step;
        step *= 2;
    }
    return edge(out_for_good, m + step, failed);
}

// Below the mean, the same with the tails swapped: the counts from s up to
// n0 - 1 and down to the lower mirror rank before n0 (below s a count's
// ratio is at least exp(-D(k, s))), and -ln R(n0) = D(n0, s) falls as s
// grows towards n0.
double lower_cap(Count n0, double b, const Level& level) {
    const double n = static_cast<double>(n0);
    const auto out_for_good = [&](double s) {
        return count_at_least(n0, s) + std::exp(-half_deviance(n, s)) <= level.alpha;
    };
    if (!out_for_good(b)) return b;
    return edge(out_for_good, b, n);
}

}  // namespace fc::poisson
