#include "model/poisson.hpp"

#include "model/poisson_caps.hpp"
#include "model/poisson_ends.hpp"
#include "model/poisson_ratio.hpp"
#include "model/root.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// n0 belongs to the acceptance set of mu exactly when the counts of larger
// ratio R hold less than cl. Those counts are the ones strictly between a
// and c: above the mean's best count n0 is the lower of them (a = n0) and
// c is the first count whose tie with n0 lies at or above mu; below it,
// n0 is the upper (c = n0). Between two tie means the set is fixed, its
// probability depends on s = mu + b alone and rises, then falls, as s
// grows; so within such a piece the mu of which n0 is a member are a
// stretch at its start and a stretch at its end, found by evaluating the
// ends and, where membership changes inside, one root. The ends of the
// interval are found by walking the pieces inward from a cap beyond
// which n0 is surely out.

namespace fc {

namespace {

using poisson::Count;
using poisson::membership_margin;
using poisson::tie_mean;

void check_domain(Count n0, double b, const Level& level) {
    if (n0 < 0 || n0 > poisson_largest_count) throw std::domain_error("n0 outside 0 to 1e7: " + std::to_string(n0));
    poisson::check_background_and_level(b, level);
}

// The first count above n0 whose tie with n0 lies at or above mu.
Count first_tie_at_or_above(Count n0, double b, double mu) {
    Count lo = n0, step = 1;  // tie_mean(n0, lo) < mu, or lo = n0
    while (tie_mean(n0, n0 + step, b) < mu) {
        lo = n0 + step;
        step *= 2;
    }
    Count hi = n0 + step;
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (tie_mean(n0, mid, b) < mu ? lo : hi) = mid;
    }
    return hi;
}

// The last count below n0 whose tie with n0 lies at or below mu, or -1.
Count last_tie_at_or_below(Count n0, double b, double mu) {
    if (tie_mean(n0, 0, b) > mu) return -1;
    Count lo = 0, hi = n0;  // tie(lo) <= mu; hi = n0 stands for "beyond"
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (tie_mean(n0, mid, b) <= mu ? lo : hi) = mid;
    }
    return lo;
}

// A stretch of pieces is skipped whole when n0 is surely out all over it:
// the counts ranked before n0 there include those of the stretch's
// narrowest set, whose probability, rising then falling with s, is
// smallest at the stretch's ends. Stretches double while they are out
// and halve when not, so runs of pieces squeezed together (the ties of
// every count below b lie just above mu = 0) cost only their logarithm.

// For n0 above b, where mu = 0 need not accept it: the walk goes up the
// pieces below n0's best mean, from the cap, to the first member.
double lower_end(Count n0, double b, const Level& level) {
    if (static_cast<double>(n0) <= b) return 0.0;  // at mu = 0 no count ranks above n0
    const double start = std::max(0.0, poisson::lower_cap(n0, b, level) - b);
    const auto piece_start = [&](Count a) { return a < 0 ? start : std::max(start, tie_mean(n0, a, b)); };
    Count a = last_tie_at_or_below(n0, b, start);
    for (Count stretch = 1;;) {
        if (stretch > 1) {
            // pieces a to last, whose narrowest set is last's; never the
            // last piece of all, a = n0 - 1, where nothing ranks before n0
            const Count last = std::min(a + stretch - 1, n0 - 2);
            const auto margin = [&](double mu) { return membership_margin(last, n0, mu + b, level); };
            if (last >= a && margin(piece_start(a)) <= 0 && margin(tie_mean(n0, last + 1, b)) <= 0) {
                a = last + 1;
                stretch *= 2;
            } else {
                stretch /= 2;
            }
            continue;
        }
        const auto margin = [&](double mu) { return membership_margin(a, n0, mu + b, level); };
        const double lo = piece_start(a);
        const double at_lo = margin(lo);
        if (at_lo > 0) return lo;  // always so at a = n0 - 1
        const double hi = tie_mean(n0, a + 1, b);
        if (hi > lo) {
            const double at_hi = margin(hi);
            if (at_hi > 0) return find_root(margin, lo, hi, at_lo, at_hi);
        }
        ++a;
        stretch = 2;
    }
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

// The walk goes down the pieces above n0's best mean, from the cap, to
// the first member. With the fix it also takes, for each piece passed,
// the mean at which an island of membership is born there as the
// background grows within [b, b + 1]: the ends of the pieces fall as b'
// grows, so nothing else in that strip lies higher. A stretch skipped
// whole is then out from its first piece's start at b up to its last
// piece's top at b + 1, which covers every top it could be born at.
double upper_end(Count n0, double b, const Level& level, UpperEnd kind) {
    const bool fixed = kind == UpperEnd::fixed;
    const double b_top = fixed ? b + 1 : b;
    const double cap = std::max(0.0, poisson::upper_cap(n0, b_top, level) - b);
    double born = 0.0;
    Count c = first_tie_at_or_above(n0, b, cap);
    for (Count stretch = 1;;) {
        if (stretch > 1) {
            // pieces first to c, whose narrowest set is first's; never
            // the piece c = n0 + 1, where nothing ranks before n0
            const Count first = std::max(c - stretch + 1, n0 + 2);
            const auto margin = [&](double s) { return membership_margin(n0, first, s, level); };
            const double top_s = tie_mean(n0, c, b_top) + b_top;
            if (first <= c && margin(tie_mean(n0, first - 1, b) + b) <= 0 && margin(top_s) <= 0) {
                c = first - 1;
                stretch *= 2;
            } else {
                stretch /= 2;
            }
            continue;
        }
        const auto margin = [&](double mu) { return membership_margin(n0, c, mu + b, level); };
        const double hi = tie_mean(n0, c, b);
        const double at_hi = margin(hi);
        if (at_hi > 0) return std::max(hi, born);  // always so at c = n0 + 1
        if (fixed) born = std::max(born, island_born(n0, c, b, at_hi, level));
        const double lo = tie_mean(n0, c - 1, b);
        if (hi > lo) {
            const double at_lo = margin(lo);
            if (at_lo > 0) return std::max(find_root(margin, lo, hi, at_lo, at_hi), born);
        }
        --c;
        stretch = 2;
    }
}

}  // namespace

void poisson::check_background_and_level(double b, const Level& level) {
    if (!(b >= 0 && b <= poisson_largest_background)) throw std::domain_error("b outside 0 to 1e7");
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
}

Interval poisson::interval_ends(Count n0, double b, const Level& level, UpperEnd upper) {
    return {lower_end(n0, b, level), upper_end(n0, b, level, upper)};
}

Interval poisson_interval(std::int64_t n0, double b, const Level& level, UpperEnd upper) {
    check_domain(n0, b, level);
    return poisson::interval_ends(n0, b, level, upper);
}

}  // namespace fc
