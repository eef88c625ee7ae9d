#include "model/poisson/membership_walk.hpp"
#include "model/nuisance/model.hpp"
#include "model/nuisance/scattered_walk.hpp"
#include "model/poisson/ratio.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

// The belt of the nuisance model seen from n0, for the shared walk. Ties
// have no closed form: each is the root in mu of
//   D(mu) = ln q(n | mu) - ln q(n0 | mu) - (ln d(n) - ln d(n0)),
// d the ordering's denominator, and is kept once found. The walk needs
// each tie unique and the ties monotone in n, which hold when q(n | mu)
// has a monotone likelihood ratio in n (when the law of lambda is totally
// positive of order 2 in (lambda, mu)): for a truncated Gaussian b' (a
// log-concave location family) and a log-normal eff' (a scale family
// log-concave in ln eff'), alone or together with a known other. For the
// other cases no theorem is at hand, and every tie found is checked
// against its neighbours found before it: ties out of order refuse the
// interval rather than answer it wrongly, and the interval is then found
// over every count, whatever shape its sets have (scattered_walk.hpp).
//
// Counts so far below the background that all of them together hold a
// negligible part of the probability at mu = 0, and so at every mu (N only
// grows with mu), cannot move membership: they take no part in the belt.
// Hill's ordering ranks them in no order at all, and their ratios, taken
// from probabilities near e^-1000, have few digits to order them by.

namespace fc::nuisance {

namespace {

std::string short_text(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// Ties not monotone in n: the sets are not runs of counts.
struct TiesOutOfOrder : std::domain_error {
    using std::domain_error::domain_error;
};

// A probability below this part of the level's smaller side cannot move a
// margin off its rounding.
double negligible_probability(const Level& level) { return 1e-17 * std::min(level.cl, level.alpha); }

// The largest count below n0 at or below which every count together holds
// less than `negligible` at mu = 0, or -1. q(. | 0) is unimodal (a Poisson
// mixed over a unimodal law), so where it still rises, P(N <= n) is at
// most (n + 1) q(n | 0).
Count last_negligible_count(Count n0, const Nuisance& nuisance, double negligible) {
    const double goal = std::log(negligible);
    const auto negligible_through = [&](Count n) {
        const double at_n = log_probability(n, 0.0, nuisance);
        if (std::log(static_cast<double>(n) + 1) + at_n >= goal) return false;
        return n == 0 || log_probability(n - 1, 0.0, nuisance) <= at_n;
    };
    if (n0 == 0 || !negligible_through(0)) return -1;
    Count lo = 0, hi = n0;  // negligible through lo, not through hi (n0 stands for "not")
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (negligible_through(mid) ? lo : hi) = mid;
    }
    return lo;
}

class NuisanceBelt {
public:
    NuisanceBelt(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between)
        : n0_(n0), nuisance_(nuisance), level_(level), between_(between), log_d0_(denominator(n0)),
          negligible_below_(last_negligible_count(n0, nuisance, negligible_probability(level))) {}

    Count n0() const { return n0_; }

    // A negligible count ranks after n0 at every mu.
    double tie(Count n) const {
        if (n <= negligible_below_) return 0.0;
        const auto found = ties_.find(n);
        if (found != ties_.end()) return found->second;
        step();
        const double t = solve_tie(n);
        if (std::isinf(t)) no_tie(n);
        check_order(n, t);
        ties_.emplace(n, t);
        return t;
    }

    // Every count that can move membership up to the upper start, with its
    // tie unchecked against the others'.
    ScatteredBelt scattered() const {
        const double top = upper_start();
        Count high = n0_ + 1;
        // past high the counts hold a negligible part at top, and less below
        // it: the sum above rounds to 1 and the last count is far below it
        const double negligible = std::log(negligible_probability(level_)) - 10;
        const auto beyond_reach = [&](Count n) {
            return count_at_most(n, top, nuisance_) >= 1 - 1e-15 && log_probability(n, top, nuisance_) < negligible;
        };
        while (!beyond_reach(high)) {
            high = n0_ + 2 * (high - n0_);
            if (high - negligible_below_ > most_scattered_counts)
                throw std::domain_error("the acceptance sets for these uncertainties and this ordering are not "
                                        "runs of counts, and up to the mean where n0 surely leaves them (mu = " +
                                        short_text(top) + ") they reach over " +
                                        std::to_string(most_scattered_counts) + " counts: not computed");
        }
        ScatteredBelt belt{n0_, negligible_below_ + 1, high, {}, top};
        for (Count n = belt.low; n <= high; ++n) {
            step();
            belt.ties.push_back(n == n0_ ? 0.0 : solve_tie(n));
        }
        return belt;
    }

    double margin(Count a, Count c, double mu) const {
        step();
        return membership_margin(a, c, mu, nuisance_, level_);
    }

    void step() const {
        if (between_) between_();
    }

    // R(n0 | 0) = 1, the largest any count has.
    bool lower_end_is_zero() const {
        return nuisance_.ordering == NuisanceOrdering::integrated && best_mean(n0_, nuisance_) == 0;
    }
    double lower_start() const { return 0.0; }

    // Far enough that the counts up to n0 hold a negligible part of the
    // probability, so that n0's ratio lies deep below that of the counts
    // above it which hold the rest. Past counts of 1e11 the walk's ties
    // are solved among counts whose probabilities differ by less than
    // their rounding: a level so near 1 that the start lies there (a
    // truncated Gaussian efficiency keeps P(N <= n0) falling only like
    // 1/mu) is refused, not walked.
    double upper_start() const {
        const double goal = 1e-3 * level_.alpha;
        double mu = (static_cast<double>(n0_) + 1) / nuisance_.eff;
        while (count_at_most(n0_, mu, nuisance_) > goal) {
            mu *= 2;
            if (nuisance_.eff * mu + nuisance_.b > 1e11)
                throw std::domain_error("the upper end may lie where the counts pass 1e11: at this level, with "
                                        "P(N <= n0) falling only like 1/mu under this efficiency uncertainty, it "
                                        "is not computed");
        }
        return mu;
    }

    double upper_stretch_top(Count c) const { return tie(c); }
    double born_above(Count, double) const { return 0.0; }

private:
    double denominator(Count n) const {
        const auto found = denominators_.find(n);
        if (found != denominators_.end()) return found->second;
        const double d = log_denominator(n, nuisance_);
        denominators_.emplace(n, d);
        return d;
    }

    double solve_tie(Count n) const {
        const double offset = denominator(n) - log_d0_;
        const double sign = n > n0_ ? 1.0 : -1.0;  // D rises through the tie above n0, falls below
        const auto d = [&](double mu) {
            return sign * (log_probability_ratio(n, n0_, mu, nuisance_) - offset);
        };
        const double at_0 = d(0.0);
        if (at_0 >= 0) return 0.0;
        double lo = 0, at_lo = at_0;
        double hi = std::max(poisson::tie_mean(n0_, n, nuisance_.b), 0.5) / nuisance_.eff;
        double at_hi = d(hi);
        while (at_hi < 0) {
            lo = hi;
            at_lo = at_hi;
            hi *= 2;
            at_hi = d(hi);
            // Far out both probabilities vanish and their ratio is lost:
            // no tie was met where the counts still had digits
            if (!std::isfinite(hi) || std::isnan(at_hi)) return INFINITY;
        }
        // At mu = 0 a count the background alone cannot give has ln q = -inf.
        for (double below = hi; !std::isfinite(at_lo);) {
            below /= 2;
            const double at_below = d(below);
            if (at_below >= 0) {
                hi = below;
                at_hi = at_below;
            } else {
                lo = below;
                at_lo = at_below;
            }
        }
        return find_root(d, lo, hi, at_lo, at_hi);
    }

    [[noreturn]] void no_tie(Count n) const {
        throw TiesOutOfOrder("counts " + std::to_string(n) + " and " + std::to_string(n0_) +
                                " never rank equally for these uncertainties and this ordering: " +
                                (n < n0_ ? "the lower" : "the higher") +
                                " ranks first at every mean");
    }

    // Not decreasing in n on either side of n0, tie(n0 - 1) <= tie(n0 + 1),
    // within the roots' tolerance.
    void check_order(Count n, double t) const {
        const auto slack = [](double x) { return 1e-10 * std::max(1.0, x); };
        const auto out_of_order = [&]() {
            throw TiesOutOfOrder("the ratio ordering's ties are out of order in n at n = " + std::to_string(n));
        };
        const auto after = ties_.upper_bound(n);
        if (after != ties_.end() && (after->first > n0_) == (n > n0_) && after->second < t - slack(t)) out_of_order();
        if (after != ties_.begin()) {
            const auto before = std::prev(after);
            if ((before->first > n0_) == (n > n0_) && before->second > t + slack(t)) out_of_order();
        }
        if (n == n0_ - 1 || n == n0_ + 1) {
            const auto other = ties_.find(n == n0_ - 1 ? n0_ + 1 : n0_ - 1);
            if (other != ties_.end()) {
                const double below = n < n0_ ? t : other->second, above = n < n0_ ? other->second : t;
                if (below > above + slack(above)) out_of_order();
            }
        }
    }

    // each count's tie is solved: past a thousand of them the interval
    // would take minutes
    static constexpr Count most_scattered_counts = 1000;

    Count n0_;
    const Nuisance& nuisance_;
    const Level& level_;
    const BetweenSteps& between_;
    mutable std::map<Count, double> denominators_;
    double log_d0_;
    Count negligible_below_;
    mutable std::map<Count, double> ties_;
};

// The walk over runs of counts where the ties allow it, over every count
// where they do not.
template <class OnRuns, class FromInterval>
auto walked(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between, OnRuns on_runs,
            FromInterval from_interval) {
    const NuisanceBelt belt(n0, nuisance, level, between);
    try {
        return on_runs(belt);
    } catch (const TiesOutOfOrder&) {
        return from_interval(scattered_interval(belt.scattered(), nuisance, level, between));
    }
}

}  // namespace

Interval uncertain_interval(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between) {
    return walked(
        n0, nuisance, level, between,
        [](const NuisanceBelt& belt) { return Interval{walk::lower_end(belt), walk::upper_end(belt)}; },
        [](const Interval& i) { return i; });
}

double uncertain_lower_end(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between) {
    return walked(
        n0, nuisance, level, between, [](const NuisanceBelt& belt) { return walk::lower_end(belt); },
        [](const Interval& i) { return i.lower; });
}

double uncertain_upper_end(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between) {
    return walked(
        n0, nuisance, level, between, [](const NuisanceBelt& belt) { return walk::upper_end(belt); },
        [](const Interval& i) { return i.upper; });
}

// The fix carried over from a known background: the supremum of the raw
// upper end over the background estimates b' in [b, b + 1], sigma_b and
// the efficiency's spread held. As b' grows the raw end falls (each
// piece's top, its tie, and the root below it fall, as they do for a
// known background), but for jumps up where an island of membership is
// born at the top of a piece c, when the margin there, out at b, turns
// positive. So the supremum is the raw end at b or the mean at which
// such an island is born, whichever is larger: for each piece above the
// raw end, whose top is out at b, a top in at b + 1 brackets the birth
// in b', solved as a root of the margin at the top; the mean there is
// that top, the limit of the upper ends just after the birth. A top
// taken in and out again within [b, b + 1] is not looked for: for a
// known background it cannot be (the top moves up through a fixed root
// of the set's probability in mu + b), and the tests hold the supremum
// against a fine scan of b'.
double uncertain_fixed_upper_end(Count n0, const Nuisance& nuisance, const Level& level, const BetweenSteps& between) {
    const auto shifted = [&](double t) {
        Nuisance moved = nuisance;
        moved.b = nuisance.b + t;
        return moved;
    };
    // One belt per background looked at; each margin its own tie.
    const auto top_margin = [&](Count c, double t, double* top) {
        const Nuisance moved = shifted(t);
        const NuisanceBelt belt(n0, moved, level, between);
        const double mu = belt.tie(c);
        if (top) *top = mu;
        return belt.margin(n0, c, mu);
    };
    try {
        const NuisanceBelt at_b(n0, nuisance, level, between);
        double end = walk::upper_end(at_b);
        // n0 is out above the start for every b' >= b: N only grows with b'
        const Count last = walk::first_tie_at_or_above(at_b, at_b.upper_start());
        const Nuisance top_nuisance = shifted(1.0);
        const NuisanceBelt at_top(n0, top_nuisance, level, between);
        // a top no higher than the end at b is lower still when born:
        // the pieces from `lowest` up are the ones looked at
        const Count lowest = walk::first_tie_at_or_above(at_b, std::nextafter(end, INFINITY));
        // Down from the start, as the walk goes: a stretch of pieces
        // whose narrowest set keeps n0 out at both its ends at b + 1 is
        // out all over it, so no top there is in at b + 1 (stretches
        // double while out and halve when not, as the walk's do).
        Count c = last;
        for (Count stretch = 1; c >= lowest;) {
            if (stretch > 1) {
                const Count first = std::max({c - stretch + 1, lowest, n0 + 2});
                const auto margin = [&](double mu) { return at_top.margin(n0, first, mu); };
                if (first < c && margin(at_top.tie(first - 1)) <= 0 && margin(at_top.tie(c)) <= 0) {
                    c = first - 1;
                    stretch *= 2;
                } else {
                    stretch /= 2;
                }
                continue;
            }
            const Count piece = c--;
            stretch = 2;
            const double in_at_top = at_top.margin(n0, piece, at_top.tie(piece));
            if (!(in_at_top > 0)) continue;
            const double out_at_b = at_b.margin(n0, piece, at_b.tie(piece));
            if (out_at_b > 0) {  // in at b already: the raw end is its top
                end = std::max(end, at_b.tie(piece));
                continue;
            }
            const auto margin = [&](double t) { return top_margin(piece, t, nullptr); };
            const double born = find_root(margin, 0.0, 1.0, out_at_b, in_at_top);
            double top = 0;
            top_margin(piece, born, &top);
            end = std::max(end, top);
        }
        return end;
    } catch (const TiesOutOfOrder&) {
        throw std::domain_error("fixed upper ends with these uncertainties and this ordering are not computed: the "
                                "acceptance sets are not runs of counts");
    }
}

}  // namespace fc::nuisance
