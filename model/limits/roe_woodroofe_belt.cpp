#include "model/limits/roe_woodroofe_belt.hpp"

#include "model/limits/binomial_tail_log.hpp"
#include "model/limits/cls_ratio.hpp"
#include "model/limits/count_tail_log.hpp"
#include "model/poisson/caps.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fc::limits {

using poisson::half_deviance;
using poisson::tie_mean;

namespace {

double distance(Count n, double s) { return half_deviance(static_cast<double>(n), s); }

}  // namespace

RoeWoodroofeBelt::RoeWoodroofeBelt(Count n0, double b, const Level& level)
    : n0_(n0),
      b_(b),
      level_(level),
      log_background_at_most_(log_count_at_most(n0, b)),
      log_ratio_n0_best_(distance(n0, std::max(static_cast<double>(n0), b))),
      background_(n0, b) {}

double RoeWoodroofeBelt::log_beta(Count n, double mu) const {
    const double s = b_ + mu;
    return log_binomial_at_most(n0_, n, b_ / s, mu / s);
}

// E[S | S + B = n, B <= n0] = n - E[K | K <= n0], K ~ Binomial(n, b / s),
// and E[K; K <= n0] = n (b / s) P(Binomial(n - 1, b / s) <= n0 - 1).
double RoeWoodroofeBelt::best_mean(Count n) const {
    if (b_ == 0 || n0_ == 0) return static_cast<double>(n);
    if (const auto hit = best_.find(n); hit != best_.end()) return hit->second;
    const double nd = static_cast<double>(n);
    const auto excess = [&](double mu) {
        const double s = b_ + mu, p = b_ / s, q = mu / s;
        const double below = std::exp(log_binomial_at_most(n0_ - 1, n - 1, p, q) - log_binomial_at_most(n0_, n, p, q));
        return nd - nd * p * below - mu;
    };
    const double best = find_root_in_proven_bracket(excess, static_cast<double>(n - n0_), nd);
    best_.emplace(n, best);
    return best;
}

double RoeWoodroofeBelt::log_ratio_over_n0(Count n, double mu) const {
    const double s = b_ + mu, best = best_mean(n);
    const double log_r_n = -distance(n, s) + log_beta(n, mu) + distance(n, b_ + best) - log_beta(n, best);
    const double log_r_n0 = -distance(n0_, s) + log_ratio_n0_best_;
    return log_r_n - log_r_n0;
}

// The known background's tie is a first guess; the bracket grows from it
// in doubling steps. Near mu = 0 a count above n0 cannot be reached at
// all (beta_n vanishes), so halving finds the low side.
double RoeWoodroofeBelt::tie_above(Count n) const {
    if (b_ == 0) return tie_mean(n0_, n, b_);
    const auto excess = [&](double mu) { return log_ratio_over_n0(n, mu); };
    double guess = std::max(tie_mean(n0_, n, b_), 0.5);
    double at_guess = excess(guess);
    double lo = guess, hi = guess, at_lo = at_guess, at_hi = at_guess;
    if (at_guess < 0) {
        for (double step = std::max(1.0, guess); at_hi < 0; step *= 2) {
            lo = hi;
            at_lo = at_hi;
            hi = lo + step;
            at_hi = excess(hi);
        }
    } else {
        while (at_lo >= 0) {
            hi = lo;
            at_hi = at_lo;
            lo = 0.5 * lo;
            if (lo < 1e-300) return 0.0;
            at_lo = excess(lo);
        }
    }
    if (at_hi == 0) return hi;
    return find_root(excess, lo, hi, at_lo, at_hi);
}

double RoeWoodroofeBelt::tie(Count n) const {
    if (n < n0_) return tie_mean(n0_, n, b_);
    const auto cached = [&](Count k) {
        if (const auto hit = ties_.find(k); hit != ties_.end()) return hit->second;
        return ties_.emplace(k, tie_above(k)).first->second;
    };
    const double here = cached(n);
    if (n > n0_ + 1 && cached(n - 1) > here * (1 + 1e-12))
        throw std::runtime_error("Roe-Woodroofe belt: the counts " + std::to_string(n - 1) + " and " +
                                 std::to_string(n) + " above n0 tie with it out of order, which the exact walk "
                                 "over the belt needs; no interval is given");
    return here;
}

// The probability of the counts outside (a, c), n0 being one of them:
// below n0 the belt is the Poisson one over P(B <= n0), whose counts up to
// n0 hold CLs(mu); above n0 the conditioned background's tail.
double RoeWoodroofeBelt::outside(Count a, Count c, double mu) const {
    const double s = b_ + mu;
    const double log_cls = log_cls_ratio(n0_, b_, mu);
    if (c == n0_) {
        const double at_most_a = a < 0 ? 0.0 : std::exp(log_count_at_most(a, s) - log_background_at_most_);
        const double q_n0 = std::exp(log_poisson_probability(n0_, s) - log_background_at_most_);
        return at_most_a + (-std::expm1(log_cls) + q_n0);
    }
    return std::exp(log_cls) + background_.total_at_least(c, mu);
}

// q(t | mu) summed over the counts strictly between a and c where it is
// not negligible (the signal must make up t less at most n0 of
// background), stopping once it passes `enough`.
double RoeWoodroofeBelt::between(Count a, Count c, double mu, double enough) const {
    const double s = b_ + mu;
    const double spread_s = 12 * std::sqrt(s) + 12;
    Count first = a + 1, last = c - 1;
    if (c == n0_) {
        first = std::max(first, static_cast<Count>(std::floor(s - spread_s)));
        last = std::min(last, static_cast<Count>(std::ceil(s + spread_s)));
    } else {
        last = std::min(last, n0_ + static_cast<Count>(std::ceil(mu + 12 * std::sqrt(mu) + 12)));
    }
    double sum = 0;
    for (Count t = first; t <= last && sum <= enough; ++t) {
        const double log_q = log_poisson_probability(t, s) - log_background_at_most_ + (t > n0_ ? log_beta(t, mu) : 0.0);
        sum += std::exp(log_q);
    }
    return sum;
}

// Nothing ranks before n0 when a and c are its neighbours: there the
// margin is cl itself, as the walk needs. Below a level of 1e-3 a short
// run of counts before n0 is summed term by term, each with its own
// digits (one minus the rest would leave 1e-16 of noise beside cl); past
// twice cl only the sign counts. A run of more than 1000 counts holds far
// more than such a level wherever it matters.
double RoeWoodroofeBelt::margin(Count a, Count c, double mu) const {
    if (c - a <= 1) return level_.cl;
    if (level_.cl < 1e-3 && c - a <= 1000) return level_.cl - between(a, c, mu, 2 * level_.cl);
    const double rest = outside(a, c, mu);
    if (level_.cl >= 0.5) return rest - level_.alpha;
    return level_.cl - (1 - rest);
}

// n0 is surely out at s when a count n* above s ranks before it and the
// counts n0 + 1 to n* then hold cl: the ties in order, all of them rank
// before n0 too. R(n) >= exp(-D(n, s)) beta_n(s), as q(n | mu_best) is at
// most P(n | n) / P(B <= n0), and beta_n falls with n; the counts past n*
// hold at most P(S >= n* + 1 - n0), the background being at most n0. Both
// that and CLs fall as s grows.
bool RoeWoodroofeBelt::surely_out(double s) const {
    const double mu = s - b_;
    const double log_r_n0 = -distance(n0_, s) + log_ratio_n0_best_;
    const auto before = [&](Count n) { return -distance(n, s) + log_beta(n, mu) > log_r_n0; };
    Count n = std::max(n0_ + 1, static_cast<Count>(std::ceil(s)));
    if (!before(n)) return false;
    Count step = 1;
    while (before(n + step)) {
        n += step;
        step *= 2;
    }
    for (Count out = n + step; out - n > 1;) {
        const Count mid = n + (out - n) / 2;
        (before(mid) ? n : out) = mid;
    }
    return std::exp(log_cls_ratio(n0_, b_, mu)) + poisson::count_at_least(n + 1 - n0_, mu) <= level_.alpha;
}

double RoeWoodroofeBelt::upper_start() const {
    if (b_ == 0) return poisson::upper_cap(n0_, 0.0, level_);
    const double m = std::max(static_cast<double>(n0_), b_);
    double failed = m, step = std::max(1.0, std::sqrt(m));
    while (!surely_out(m + step)) {
        failed = m + step;
        step *= 2;
    }
    double holds = m + step;
    while (holds - failed > 0.25) {
        const double mid = failed + 0.5 * (holds - failed);
        (surely_out(mid) ? holds : failed) = mid;
    }
    return holds - b_;
}

}  // namespace fc::limits
