#include "model/poisson/poisson.hpp"

#include "model/poisson/ends.hpp"
#include "model/poisson/ratio.hpp"

#include <cmath>
#include <stdexcept>

// A count k is in the acceptance set exactly when the counts of larger
// ratio hold less than cl (they are all taken before it). R rises up to
// the best count and falls after it, so those counts are the ones between
// the last count on the rising side and the first on the falling side
// whose ratio is no larger than k's; and membership itself holds on one
// stretch around the best count. Both are found by bisection.

namespace fc {

namespace {

using poisson::Count;

struct Ratios {
    double mu, b;
    Count best;  // a count of the largest ratio

    double at(Count k) const { return poisson::log_ratio(k, mu, b); }
};

// At mu = 0 every count up to b has R = 1; above it, R peaks at the
// whole number next to s on one side or the other.
Count best_count(double mu, double b) {
    const double s = mu + b;
    if (mu == 0) return static_cast<Count>(std::floor(b));
    const Count below = static_cast<Count>(std::floor(s));
    return poisson::log_ratio(below + 1, mu, b) > poisson::log_ratio(below, mu, b) ? below + 1 : below;
}

// The last count in [0, best] whose ratio is at most v, or -1.
Count last_rising_at_most(const Ratios& r, double v) {
    if (r.at(0) > v) return -1;
    Count lo = 0, hi = r.best + 1;  // r.at(lo) <= v; hi: beyond or above v
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (r.at(mid) <= v ? lo : hi) = mid;
    }
    return lo;
}

// The first count above best whose ratio is at most v.
Count first_falling_at_most(const Ratios& r, double v) {
    Count lo = r.best, step = 1;  // lo: above v, or best
    while (r.at(r.best + step) > v) {
        lo = r.best + step;
        step *= 2;
    }
    Count hi = r.best + step;
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (r.at(mid) > v ? lo : hi) = mid;
    }
    return hi;
}

bool accepted(const Ratios& r, Count k, const Level& level) {
    const double v = r.at(k);
    return poisson::membership_margin(last_rising_at_most(r, v), first_falling_at_most(r, v), r.mu + r.b, level) > 0;
}

}  // namespace

CountRange poisson_acceptance(double mu, double b, const Level& level) {
    if (!(mu >= 0 && mu <= poisson_largest_mean)) throw std::domain_error("mu outside 0 to 1e7");
    poisson::check_background_and_level(b, level);
    const Ratios r{mu, b, best_count(mu, b)};

    Count lo = -1, hi = r.best;  // the first accepted count is in (lo, hi]
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (accepted(r, mid, level) ? hi : lo) = mid;
    }
    const Count n1 = hi;

    Count in = r.best, step = 1;  // the last accepted count is in [in, out)
    while (accepted(r, r.best + step, level)) {
        in = r.best + step;
        step *= 2;
    }
    Count out = r.best + step;
    while (out - in > 1) {
        const Count mid = in + (out - in) / 2;
        (accepted(r, mid, level) ? in : out) = mid;
    }
    return {n1, in};
}

}  // namespace fc
