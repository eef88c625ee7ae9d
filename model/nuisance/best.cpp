#include "model/nuisance/model.hpp"

#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <limits>
#include <stdexcept>
#include <string>

// q(n | mu) is unimodal in mu wherever the following holds, and then its
// maximiser is 0 exactly when its slope at 0, E[eff'] (q(n - 1 | 0) -
// q(n | 0)), is not positive, and otherwise the one top a search finds:
//  - eff known: q is the convolution in lambda of P(n | .), log-concave,
//    with the law of b' (unimodal: truncated Gaussian or log-normal),
//    taken at eff mu; unimodal by Ibragimov's theorem.
//  - eff' uncertain: in t = ln mu, q is the convolution of
//    h(x) = E[P(n | e^x + b')] (unimodal, as above, in e^x) with the
//    density of ln eff', which is Gaussian for a log-normal eff' and so
//    log-concave: unimodal again. For a truncated Gaussian eff' the
//    density of ln eff' is unimodal but not log-concave below eff/2, and
//    no theorem holds; there the top found is checked to be the only one
//    (its slope's sign on either side, at widening distances).

namespace fc::nuisance {

namespace {

double log_q(Count n, double mu, const Nuisance& nuisance) { return log_probability(n, mu, nuisance); }

bool proven_unimodal(const Nuisance& nuisance) {
    return nuisance.eff_sigma == 0 || nuisance.pdf == NuisancePdf::lognormal;
}

// For a truncated Gaussian efficiency: ln q must rise towards the top
// from below and fall away from it above, at every distance checked.
// A rise within the quadrature's rounding of ln q is none.
void check_single_top(Count n, double top, double log_top, const Nuisance& nuisance) {
    const double rounding = 1e-10 * std::max(1.0, std::fabs(log_top));
    double previous = log_top;
    for (double f = 0.5; f > 1e-4; f *= 0.125) {
        const double v = log_q(n, top * f, nuisance);
        if (v > previous + rounding)
            throw std::domain_error("q(n | mu) has more than one top for n = " + std::to_string(n) +
                                    " with this efficiency uncertainty; use --nuisance lognormal");
        previous = v;
    }
    previous = log_top;
    for (double f = 2; f < 1e4; f *= 8) {
        const double v = log_q(n, top * f, nuisance);
        if (v > previous + rounding)
            throw std::domain_error("q(n | mu) has more than one top for n = " + std::to_string(n) +
                                    " with this efficiency uncertainty; use --nuisance lognormal");
        previous = v;
    }
}

}  // namespace

double best_mean(Count n, const Nuisance& nuisance) {
    if (n == 0) return 0.0;
    const double at_0 = log_q(n, 0.0, nuisance);
    // Where the two are equal (n = b, b known) the slope at 0 is zero and
    // the curvature negative: still a top at 0. Rounding must not hide it.
    if (at_0 > -std::numeric_limits<double>::infinity() &&
        log_q(n - 1, 0.0, nuisance) <= at_0 + 1e-13 * std::max(1.0, std::fabs(at_0)))
        return 0.0;
    // A bracket lo < mid < hi with q(mid) above both, from the known
    // background's top, doubling and halving: unimodal q is largest in it.
    double mid = std::max(static_cast<double>(n) - background_estimate(nuisance), 0.5) / nuisance.eff;
    double at_mid = log_q(n, mid, nuisance);
    double hi = 2 * mid, lo = 0.5 * mid;
    for (double at_hi = log_q(n, hi, nuisance); at_hi > at_mid; at_hi = log_q(n, hi, nuisance)) {
        lo = mid;
        mid = hi;
        at_mid = at_hi;
        hi *= 2;
    }
    for (double at_lo = log_q(n, lo, nuisance); at_lo > at_mid && lo > 1e-300; at_lo = log_q(n, lo, nuisance)) {
        hi = mid;
        mid = lo;
        at_mid = at_lo;
        lo *= 0.5;
    }
    const auto minus = [&](double mu) { return -log_q(n, mu, nuisance); };
    const auto top = boost::math::tools::brent_find_minima(minus, lo, hi, 26);
    if (!proven_unimodal(nuisance)) check_single_top(n, top.first, -top.second, nuisance);
    return top.first;
}

namespace {

// The integrated denominators a thread has found: each costs a search for
// its top, and the belts of every n0 at one set of estimates (a table's
// column, a sensitivity's counts) ask for the same ones again. Per thread,
// so that calls from several threads never share it; emptied when full.
class DenominatorCache {
public:
    using Key = std::tuple<double, double, double, double, int, Count, std::int64_t, double>;

    static Key key(Count n, const Nuisance& u) {
        return {u.b, u.b_sigma, u.eff, u.eff_sigma, static_cast<int>(u.pdf), n, u.sideband, u.tau};
    }

    const double* find(const Key& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second;
    }

    void keep(const Key& key, double value) {
        if (values_.size() >= most_values) values_.clear();
        values_.emplace(key, value);
    }

private:
    static constexpr std::size_t most_values = 1 << 16;
    std::map<Key, double> values_;
};

}  // namespace

double log_denominator(Count n, const Nuisance& nuisance) {
    if (nuisance.ordering == NuisanceOrdering::hill)
        return log_poisson(n, std::max(static_cast<double>(n), background_estimate(nuisance)));
    thread_local DenominatorCache cache;
    const DenominatorCache::Key key = DenominatorCache::key(n, nuisance);
    if (const double* known = cache.find(key)) return *known;
    const double value = log_q(n, best_mean(n, nuisance), nuisance);
    cache.keep(key, value);
    return value;
}

}  // namespace fc::nuisance

namespace fc {

double nuisance_best_mean(std::int64_t n, const Nuisance& nuisance) {
    return nuisance::best_mean(n, nuisance::in_signal_counts(nuisance)) / nuisance.eff;
}

}  // namespace fc
