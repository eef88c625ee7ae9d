#pragma once

// The interval for n0 when the acceptance sets need not be runs of
// counts: each count n still has one tie with n0 (a count below n0 ranks
// before it below its tie, a count above n0 above its tie), but the ties
// are not monotone in n. Hill's ordering with an uncertain background
// meets this: its denominator P(n | b) is narrower than q(n | 0) below b,
// so counts far below b can outrank counts near it. Membership of n0 at mu
// is then computed over every count that matters, whatever shape the set
// of counts ranked before it has: between two neighbouring ties that set
// is fixed, and its probability is taken at the pieces' ends, a root
// solved where membership changes. Internal to the model.

#include "model/nuisance/model.hpp"

#include <vector>

namespace fc::nuisance {

// The counts that can move membership, low to high (n0 among them; the
// rest hold a negligible part of the probability at every mu up to
// `top`), and each count's tie with n0 (+inf where none is met).
struct ScatteredBelt {
    Count n0;
    Count low, high;
    std::vector<double> ties;  // ties[n - low]; n0's unused
    double top;                // above it n0 belongs to no acceptance set
};

// The infimum and supremum of the mu whose acceptance set holds n0;
// std::domain_error where none does.
// `between` is called before each margin taken.
Interval scattered_interval(const ScatteredBelt& belt, const Nuisance& nuisance, const Level& level,
                            const BetweenSteps& between = {});

}  // namespace fc::nuisance
