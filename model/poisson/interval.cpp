#include "model/poisson/poisson.hpp"

#include "model/poisson/membership_walk.hpp"
#include "model/poisson/caps.hpp"
#include "model/poisson/ends.hpp"
#include "model/poisson/ratio.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// For a known background R depends on mu through s = mu + b alone, the
// tie of two counts has a closed form, and the counts ranked before n0
// are those strictly between a and c: above the mean's best count n0 is
// the lower of them (a = n0), below it the upper (c = n0). Between two
// ties the set's probability rises, then falls, as s grows, which is
// what the walk over membership changes needs.

namespace fc {

namespace {

using poisson::Count;
using poisson::membership_margin;
using poisson::tie_mean;

void check_domain(Count n0, double b, const Level& level) {
    if (n0 < 0 || n0 > poisson_largest_count) throw std::domain_error("n0 outside 0 to 1e7: " + std::to_string(n0));
    poisson::check_background_and_level(b, level);
}

// The background b' in (b, b + 1] at which the top of piece c (its tie
// mean) turns into a member, as b' grows and that top moves up through
// the piece's second root; and the mean there, the limit of the upper
// ends just after it. 0 when the top stays out all through.
double island_born(Count n0, Count c, double b, double out_at_b, const Level& level) {
    const auto margin = [&](double t) { return membership_margin(n0, c, b + t, level); };
    // the top's s, less b
    const auto top = [&](double shift) { return tie_mean(n0, c, b + shift) + shift; };
    const double t1 = top(1.0);
    const double in_at_1 = margin(t1);
    if (!(in_at_1 > 0)) return 0.0;
    const double t0 = top(0.0);
    const double root = find_root(margin, t0, t1, out_at_b, in_at_1);
    const auto past_root = [&](double shift) { return top(shift) - root; };
    const double shift = find_root(past_root, 0.0, 1.0, t0 - root, t1 - root);
    return std::max(0.0, root - shift);
}

// The belt of one background seen from n0. With the fix its upper end
// also answers for every background up to b + 1: the walk starts above
// their caps, a stretch skipped whole must be out up to its last piece's
// top at b + 1, which covers every top an island could be born at, and
// each piece passed offers the mean at which one is born there. The ends
// of the pieces fall as b' grows, so nothing else in that strip lies
// higher.
class KnownBackgroundBelt {
public:
    KnownBackgroundBelt(Count n0, double b, const Level& level, UpperEnd upper)
        : n0_(n0), b_(b), level_(level), fixed_(upper == UpperEnd::fixed) {}

    Count n0() const { return n0_; }
    double tie(Count n) const { return tie_mean(n0_, n, b_); }
    double margin(Count a, Count c, double mu) const { return membership_margin(a, c, mu + b_, level_); }

    // at mu = 0 no count ranks above n0
    bool lower_end_is_zero() const { return static_cast<double>(n0_) <= b_; }
    double lower_start() const { return std::max(0.0, poisson::lower_cap(n0_, b_, level_) - b_); }
    double upper_start() const { return std::max(0.0, poisson::upper_cap(n0_, top_background(), level_) - b_); }

    double upper_stretch_top(Count c) const {
        return fixed_ ? tie_mean(n0_, c, b_ + 1) + 1.0 : tie(c);
    }
    double born_above(Count c, double margin_at_top) const {
        return fixed_ ? island_born(n0_, c, b_, margin_at_top, level_) : 0.0;
    }

private:
    double top_background() const { return fixed_ ? b_ + 1 : b_; }

    Count n0_;
    double b_;
    const Level& level_;
    bool fixed_;
};

}  // namespace

void poisson::check_background_and_level(double b, const Level& level) {
    if (!(b >= 0 && b <= poisson_largest_background)) throw std::domain_error("b outside 0 to 1e7");
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
}

Interval poisson::interval_ends(Count n0, double b, const Level& level, UpperEnd upper) {
    const KnownBackgroundBelt belt(n0, b, level, upper);
    return {walk::lower_end(belt), walk::upper_end(belt)};
}

Interval poisson_interval(std::int64_t n0, double b, const Level& level, UpperEnd upper) {
    check_domain(n0, b, level);
    return poisson::interval_ends(n0, b, level, upper);
}

}  // namespace fc
