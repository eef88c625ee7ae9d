#pragma once

// The ends of a confidence interval for an observed count n0, for any
// count model built the Feldman-Cousins way: for each mean mu the
// acceptance set takes counts in decreasing likelihood ratio R(n | mu)
// until their probability reaches cl, and the interval is the infimum
// and supremum of every mu whose set holds n0 (which need not be one
// stretch). Internal to the model.
//
// The walk rests on what a belt seen from n0 tells it:
//
//   Count n0() const;
//   double tie(Count n) const;
//       For n != n0, the mu >= 0 at which R(n) = R(n0): above it a count
//       n > n0 ranks before n0, below it a count n < n0 does. Not
//       decreasing in n on either side of n0, and tie(n0 - 1) <=
//       tie(n0 + 1). So at any mu the counts ranked before n0 are those
//       strictly between two counts a and c, n0 being one of them.
//   double margin(Count a, Count c, double mu) const;
//       Positive when n0 (a or c) is still taken into the acceptance set
//       of mu with the counts strictly between a and c ranked before it:
//       cl - P(a < N < c | mu), from whichever side keeps its digits.
//       Between two ties the set is fixed and its probability rises,
//       then falls, in mu: membership changes at most twice there, and
//       only where margin crosses zero.
//   bool lower_end_is_zero() const;
//       True when mu = 0 surely accepts n0 (no count ranks before it).
//   double lower_start() const;
//       A mu >= 0 at or below the lower end: the closer, the fewer pieces.
//   double upper_start() const;
//       A mu above which n0 belongs to no acceptance set.
//   double upper_stretch_top(Count c) const;
//       The highest mu the piece below tie(c) may reach: tie(c) for the
//       belt itself; higher for a belt whose upper end also answers for
//       neighbouring belts (the known background's fix).
//   double born_above(Count c, double margin_at_top) const;
//       For such a belt, the highest mu a neighbouring belt accepts n0 at
//       in the piece below tie(c), passed with n0 out at its top; 0 when
//       none.
//
// Each end is found by walking the pieces between ties inward from a
// start where n0 is surely out; within a piece, membership at its two
// ends and at most one root tells all. A stretch of pieces is skipped
// whole when n0 is surely out all over it: the counts ranked before n0
// there include those of the stretch's narrowest set, whose probability,
// rising then falling, is smallest at the stretch's ends. Stretches
// double while they are out and halve when not, so runs of pieces
// squeezed together (ties that crowd near mu = 0) cost only their
// logarithm.

#include "model/numeric/root.hpp"

#include <algorithm>
#include <cstdint>

namespace fc::walk {

using Count = std::int64_t;

// The first count above n0 whose tie with n0 lies at or above mu.
template <class Belt>
Count first_tie_at_or_above(const Belt& belt, double mu) {
    const Count n0 = belt.n0();
    Count lo = n0, step = 1;  // tie(lo) < mu, or lo = n0
    while (belt.tie(n0 + step) < mu) {
        lo = n0 + step;
        step *= 2;
    }
    Count hi = n0 + step;
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (belt.tie(mid) < mu ? lo : hi) = mid;
    }
    return hi;
}

// The last count below n0 whose tie with n0 lies at or below mu, or -1.
template <class Belt>
Count last_tie_at_or_below(const Belt& belt, double mu) {
    const Count n0 = belt.n0();
    if (belt.tie(0) > mu) return -1;
    Count lo = 0, hi = n0;  // tie(lo) <= mu; hi = n0 stands for "beyond"
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (belt.tie(mid) <= mu ? lo : hi) = mid;
    }
    return lo;
}

// Up the pieces below n0's best mean, from the start, to the first
// member: in the piece above tie(a) the counts a + 1 to n0 - 1 rank
// before n0.
template <class Belt>
double lower_end(const Belt& belt) {
    if (belt.lower_end_is_zero()) return 0.0;
    const Count n0 = belt.n0();
    const double start = belt.lower_start();
    const auto piece_start = [&](Count a) { return a < 0 ? start : std::max(start, belt.tie(a)); };
    Count a = last_tie_at_or_below(belt, start);
    for (Count stretch = 1;;) {
        if (stretch > 1) {
            // pieces a to last, whose narrowest set is last's; never the
            // last piece of all, a = n0 - 1, where nothing ranks before n0
            const Count last = std::min(a + stretch - 1, n0 - 2);
            const auto margin = [&](double mu) { return belt.margin(last, n0, mu); };
            if (last >= a && margin(piece_start(a)) <= 0 && margin(belt.tie(last + 1)) <= 0) {
                a = last + 1;
                stretch *= 2;
            } else {
                stretch /= 2;
            }
            continue;
        }
        const auto margin = [&](double mu) { return belt.margin(a, n0, mu); };
        const double lo = piece_start(a);
        const double at_lo = margin(lo);
        if (at_lo > 0) return lo;  // always so at a = n0 - 1
        const double hi = belt.tie(a + 1);
        if (hi > lo) {
            const double at_hi = margin(hi);
            if (at_hi > 0) return find_root(margin, lo, hi, at_lo, at_hi);
        }
        ++a;
        stretch = 2;
    }
}

// Down the pieces above n0's best mean, from the start, to the first
// member: in the piece below tie(c) the counts n0 + 1 to c - 1 rank
// before n0.
template <class Belt>
double upper_end(const Belt& belt) {
    const Count n0 = belt.n0();
    double born = 0.0;
    Count c = first_tie_at_or_above(belt, belt.upper_start());
    for (Count stretch = 1;;) {
        if (stretch > 1) {
            // pieces first to c, whose narrowest set is first's; never
            // the piece c = n0 + 1, where nothing ranks before n0
            const Count first = std::max(c - stretch + 1, n0 + 2);
            const auto margin = [&](double mu) { return belt.margin(n0, first, mu); };
            if (first <= c && margin(belt.tie(first - 1)) <= 0 && margin(belt.upper_stretch_top(c)) <= 0) {
                c = first - 1;
                stretch *= 2;
            } else {
                stretch /= 2;
            }
            continue;
        }
        const auto margin = [&](double mu) { return belt.margin(n0, c, mu); };
        const double hi = belt.tie(c);
        const double at_hi = margin(hi);
        if (at_hi > 0) return std::max(hi, born);  // always so at c = n0 + 1
        born = std::max(born, belt.born_above(c, at_hi));
        const double lo = belt.tie(c - 1);
        if (hi > lo) {
            const double at_lo = margin(lo);
            if (at_lo > 0) return std::max(find_root(margin, lo, hi, at_lo, at_hi), born);
        }
        --c;
        stretch = 2;
    }
}

}  // namespace fc::walk
