#include "model/end_profile.hpp"
#include "model/nuisance_law.hpp"
#include "model/nuisance_model.hpp"

#include <boost/math/distributions/poisson.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

// The coverage at a true mu when one estimate, the efficiency's or the
// background's, is drawn from its pdf around the truth:
//   C(mu) = sum_n P(n | eff mu + b) P(x in X_n), X_n = {x : mu in I(n; x)},
// I(n; x) the interval an experiment with estimate x reports, and the
// probability of X_n from the estimate's distribution function. An
// integral over the estimates, not toys.
//
// An interval shrinks as the efficiency estimate grows (the mean eff mu
// is what the count measures), so there X_n runs between two roots in x,
// where the lower end, and where the upper end, passes mu. As the
// background estimate grows the raw upper end falls but jumps up where an
// island is born above it, so X_n may be several stretches: there each
// end is read across the estimates and every jump located (EndProfile).

namespace fc {

namespace {

// The estimate that varies: its true value, spread and pdf.
struct Estimate {
    double truth, sigma;
    NuisancePdf pdf;
};

Estimate varying(const Nuisance& truth) {
    if (truth.b_sigma > 0) return {truth.b, truth.b_sigma, truth.pdf};
    return {truth.eff, truth.eff_sigma, truth.pdf};
}

// P(estimate <= x) for its pdf about its true value.
double estimate_cdf(double x, const Estimate& e) {
    if (x <= 0) return 0.0;
    const double m = e.truth, s = e.sigma;
    if (e.pdf == NuisancePdf::lognormal) {
        const double v = std::log1p((s / m) * (s / m));
        const double z = (std::log(x) - (std::log(m) - 0.5 * v)) / std::sqrt(v);
        return std::exp(nuisance::log_upper_normal_tail(-z));
    }
    // truncated at 0: (Phi((x - m) / s) - Phi(-m / s)) / Phi(m / s)
    const double log_z = nuisance::log_upper_normal_tail(-m / s);
    return std::exp(nuisance::log_normal_between(-m / s, (x - m) / s, x / s) - log_z);
}

// The estimates up to `reach` standard deviations (of ln x for the
// log-normal) from the truth, and no lower than `floor`.
Stretch estimates_within(const Estimate& e, double reach, double floor) {
    if (e.pdf == NuisancePdf::lognormal) {
        const double v = std::sqrt(std::log1p((e.sigma / e.truth) * (e.sigma / e.truth)));
        return {std::max(floor, e.truth * std::exp(-reach * v)), e.truth * std::exp(reach * v)};
    }
    return {std::max(floor, e.truth - reach * e.sigma), e.truth + reach * e.sigma};
}

Nuisance reported_with(double x, const Nuisance& truth) {
    Nuisance reported = truth;
    (truth.b_sigma > 0 ? reported.b : reported.eff) = x;
    return reported;
}

// Where an end, decreasing in the estimate x, passes mu within [lo, hi]:
// for the lower end the least x whose end is at most mu, for the upper
// end the greatest x whose end is at least mu (hi, or lo, when mu lies
// beyond the end's range there; an end equal to mu holds it). Searched
// down from hi, doubling the step up to half the estimate, so that the
// small estimates, whose intervals are long and slow (or, for a spread
// several times the estimate, beyond the model's reach), are met only
// where the crossing lies among them.
enum class Side { lower, upper };

template <class End>
double crossing(End end, Side side, double mu, double lo, double hi) {
    // past the crossing, going down: the lower end above mu, the upper at or above it
    const auto past = [&](double at) { return side == Side::lower ? at > 0 : at >= 0; };
    const double at_hi = end(hi) - mu;
    if (past(at_hi)) return hi;
    double above = hi, at_above = at_hi;
    for (double step = (hi - lo) / 64;; step *= 2) {
        const double x = std::max({lo, 0.5 * above, above - step});
        const double at_x = end(x) - mu;
        if (past(at_x)) {
            if (side == Side::lower && at_above == 0) at_above = -1;
            // to 1e-7 in the estimate: its pdf is near 2, so 1e-7 of coverage at most
            boost::math::tools::eps_tolerance<double> tolerance(24);
            std::uintmax_t iterations = 100;
            // a lower end equal to mu holds it: not zero, where the
            // solver would stop, but below (at mu = 0 it is 0 over a run)
            const auto f = [&](double y) {
                const double at = end(y) - mu;
                return side == Side::lower && at == 0 ? -1.0 : at;
            };
            const auto r = boost::math::tools::toms748_solve(f, x, above, at_x, at_above, tolerance, iterations);
            return 0.5 * (r.first + r.second);
        }
        if (x == lo) return lo;
        above = x;
        at_above = at_x;
    }
}

// Estimates 4.5 standard deviations below the truth are left out: they
// hold less than 4e-6 (their intervals, for an estimate near zero, are
// long and slow to compute); the far side holds less than 1e-18 beyond 9.
std::vector<Stretch> efficiencies_covering(std::int64_t n, double mu, const Nuisance& truth, const Level& level) {
    const Estimate e = varying(truth);
    const double lo = estimates_within(e, 4.5, e.sigma / 10 * (1 + 1e-9)).from;
    const double hi = estimates_within(e, 9, 0).to;
    const auto lower = [&](double x) { return nuisance::uncertain_lower_end(n, reported_with(x, truth), level); };
    const auto upper = [&](double x) { return nuisance::uncertain_upper_end(n, reported_with(x, truth), level); };
    const double from = crossing(lower, Side::lower, mu, lo, hi), to = crossing(upper, Side::upper, mu, lo, hi);
    if (to > from) return {{from, to}};
    return {};
}

// Within 6 standard deviations (1e-9 beyond each side).
Stretch background_range(const Nuisance& truth) { return estimates_within(varying(truth), 6, 0); }

// The upper end of n's interval across the background estimates, read
// every quarter deviation, its jumps located to 1e-9 of the range. It
// does not depend on mu, and is kept for every mu asked.
EndProfile upper_ends(std::int64_t n, const Nuisance& truth, const Level& level) {
    const Stretch range = background_range(truth);
    const auto upper = [n, truth, level](double x) {
        return nuisance::uncertain_upper_end(n, reported_with(x, truth), level);
    };
    const int samples = static_cast<int>(std::clamp(std::ceil(4.0 * (range.to - range.from) / truth.b_sigma), 16.0, 2000.0));
    return EndProfile(upper, range.from, range.to, samples, 1e-9 * (range.to - range.from));
}

// The lower end falls as the estimate grows: one root tells where it
// passes mu.
std::vector<Stretch> backgrounds_covering(const EndProfile& upper, std::int64_t n, double mu, const Nuisance& truth,
                                          const Level& level) {
    const Stretch range = background_range(truth);
    const auto lower = [&](double x) { return nuisance::uncertain_lower_end(n, reported_with(x, truth), level); };
    const double from = crossing(lower, Side::lower, mu, range.from, range.to);
    return without(upper.reaching(mu), {{range.from, from}});
}

}  // namespace

struct NuisanceCoverage::Profiles {
    std::map<std::int64_t, EndProfile> upper;
};

NuisanceCoverage::NuisanceCoverage(const Nuisance& truth, const Level& level)
    : truth_(truth), level_(level), profiles_(std::make_unique<Profiles>()) {
    check_nuisance(truth, level);
    if ((truth.eff_sigma > 0) == (truth.b_sigma > 0))
        throw std::domain_error("coverage under the nuisance is computed for one uncertain estimate at a time: the "
                                "efficiency's or the background's");
}

NuisanceCoverage::~NuisanceCoverage() = default;
NuisanceCoverage::NuisanceCoverage(NuisanceCoverage&&) noexcept = default;

// Counts below 1e-10 are left out: together less than 1e-8.
double NuisanceCoverage::at(double mu) const {
    if (!(mu >= 0 && mu <= 1e4)) throw std::domain_error("mu outside 0 to 1e4");
    const Estimate e = varying(truth_);
    const double mean = truth_.eff * mu + truth_.b;
    const boost::math::poisson_distribution<double> counts(std::max(mean, 1e-300));
    const double reach = 8 * std::sqrt(mean) + 12;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(mean + reach));
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const double p = mean > 0 ? boost::math::pdf(counts, static_cast<double>(n)) : (n == 0 ? 1.0 : 0.0);
        if (p < 1e-10) continue;
        std::vector<Stretch> covering;
        if (truth_.b_sigma > 0) {
            auto found = profiles_->upper.find(n);
            if (found == profiles_->upper.end()) found = profiles_->upper.emplace(n, upper_ends(n, truth_, level_)).first;
            covering = backgrounds_covering(found->second, n, mu, truth_, level_);
        } else {
            covering = efficiencies_covering(n, mu, truth_, level_);
        }
        for (const Stretch& s : covering) sum += p * (estimate_cdf(s.to, e) - estimate_cdf(s.from, e));
    }
    return sum;
}

double poisson_coverage(double mu, const Nuisance& truth, const Level& level) {
    return NuisanceCoverage(truth, level).at(mu);
}

}  // namespace fc
