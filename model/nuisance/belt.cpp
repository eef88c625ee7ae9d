#include "model/poisson/membership_walk.hpp"
#include "model/nuisance/model.hpp"
#include "model/poisson/ratio.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <map>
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
// interval rather than answer it wrongly.

namespace fc::nuisance {

namespace {

class NuisanceBelt {
public:
    NuisanceBelt(Count n0, const Nuisance& nuisance, const Level& level)
        : n0_(n0), nuisance_(nuisance), level_(level), log_d0_(denominator(n0)) {}

    Count n0() const { return n0_; }

    double tie(Count n) const {
        const auto found = ties_.find(n);
        if (found != ties_.end()) return found->second;
        const double t = solve_tie(n);
        check_order(n, t);
        ties_.emplace(n, t);
        return t;
    }

    double margin(Count a, Count c, double mu) const { return membership_margin(a, c, mu, nuisance_, level_); }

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
            if (!std::isfinite(hi) || std::isnan(at_hi)) no_tie(n);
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
        throw std::domain_error("counts " + std::to_string(n) + " and " + std::to_string(n0_) +
                                " never rank equally for these uncertainties and this ordering: " +
                                (n < n0_ ? "the lower" : "the higher") +
                                " ranks first at every mean, and no interval is built from such ranks" + hint());
    }

    // Not decreasing in n on either side of n0, tie(n0 - 1) <= tie(n0 + 1),
    // within the roots' tolerance.
    void check_order(Count n, double t) const {
        const auto slack = [](double x) { return 1e-10 * std::max(1.0, x); };
        const auto out_of_order = [&]() {
            throw std::domain_error("the ratio ordering's ties are out of order in n at n = " + std::to_string(n) +
                                    " for these uncertainties: the acceptance sets are not runs of counts, and no "
                                    "interval is built from them" + hint());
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

    // Hill's denominator P(n | b) below b is narrower than an uncertain
    // background's q(n | 0): there the ratio dips between counts.
    std::string hint() const {
        return nuisance_.ordering == NuisanceOrdering::hill && nuisance_.b_sigma > 0
                   ? " (Hill's ordering with an uncertain background, n0 below b; the integrated ordering answers)"
                   : "";
    }

    Count n0_;
    const Nuisance& nuisance_;
    const Level& level_;
    mutable std::map<Count, double> denominators_;
    double log_d0_;
    mutable std::map<Count, double> ties_;
};

}  // namespace

Interval uncertain_interval(Count n0, const Nuisance& nuisance, const Level& level) {
    const NuisanceBelt belt(n0, nuisance, level);
    return {walk::lower_end(belt), walk::upper_end(belt)};
}

double uncertain_lower_end(Count n0, const Nuisance& nuisance, const Level& level) {
    return walk::lower_end(NuisanceBelt(n0, nuisance, level));
}

double uncertain_upper_end(Count n0, const Nuisance& nuisance, const Level& level) {
    return walk::upper_end(NuisanceBelt(n0, nuisance, level));
}

}  // namespace fc::nuisance
