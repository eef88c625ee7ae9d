#include "model/nuisance/end_profile.hpp"
#include "model/nuisance/law.hpp"
#include "model/nuisance/model.hpp"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

// The coverage at a true mu when one estimate, the efficiency's or the
// background's, is drawn from its pdf around the truth:
//   C(mu) = sum_n P(n | eff mu + b) P(x in X_n), X_n = {x : mu in I(n; x)},
// I(n; x) the interval an experiment with estimate x reports, and the
// probability of X_n from the estimate's distribution function. An
// integral over the estimates, not toys.
//
// X_n need not be one run of estimates. As the background estimate
// grows the raw upper end falls, but jumps up where an island is born
// above it; as the efficiency estimate grows an interval mostly shrinks
// (the mean eff mu is what the count measures), but its lower end jumps
// up where the lowest of its stretches of mu vanishes (n = 10, b = 0,
// eff_sigma = 0.2: 4.509 at eff = 1.030, 4.919 at 1.035). So each end is
// read across the estimates, every jump located (EndProfile), and X_n
// taken stretch by stretch.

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
        const nuisance::LogSpread log = nuisance::log_spread(m, s);
        return std::exp(nuisance::log_upper_normal_tail((log.mean - std::log(x)) / log.sigma));
    }
    // truncated at 0: (Phi((x - m) / s) - Phi(-m / s)) / Phi(m / s)
    const double log_z = nuisance::log_upper_normal_tail(-m / s);
    return std::exp(nuisance::log_normal_between(-m / s, (x - m) / s, x / s) - log_z);
}

// The estimate below which lies p of its probability.
double estimate_quantile(double p, const Estimate& e) {
    const boost::math::normal_distribution<double> z;
    const double m = e.truth, s = e.sigma;
    if (e.pdf == NuisancePdf::lognormal) {
        const nuisance::LogSpread log = nuisance::log_spread(m, s);
        return std::exp(log.mean + log.sigma * boost::math::quantile(z, p));
    }
    // truncated at 0: of the Gaussian, the part P(Z > -m / s) above 0;
    // each half from its own tail, which keeps its digits
    const double kept = boost::math::cdf(boost::math::complement(z, -m / s));
    if (p <= 0.5) return m + s * boost::math::quantile(z, boost::math::cdf(z, -m / s) + p * kept);
    return m + s * boost::math::quantile(boost::math::complement(z, (1 - p) * kept));
}

Nuisance reported_with(double x, const Nuisance& truth) {
    Nuisance reported = truth;
    (truth.b_sigma > 0 ? reported.b : reported.eff) = x;
    return reported;
}

// The estimates read: every quarter standard deviation (at most 200
// steps: a wide log-normal reaches thousands of deviations) from the one
// below which lies 1e-7 of their probability to the one above which does,
// and 49 evenly in probability, so that no gap holds more than a 48th of
// it. A jump hidden in a gap where the end falls steeply (a lower end
// near a small efficiency, as 1/eff) can outrun the slopes' test:
// evenly in probability alone, gaps 3 deviations wide in the far tail
// missed one worth 1.4e-4 of coverage. An efficiency estimate must be
// above 0. (Leaving out efficiencies whose spread is above ten times the
// estimate, the model's own domain, left out 7 % of them at eff = 1 +- 5.)
std::vector<double> estimates_read(const Nuisance& truth, int gaps = 48, double per_sigma = 4, double most = 200) {
    const Estimate e = varying(truth);
    constexpr double tail = 1e-7;
    std::vector<double> read;
    for (int i = 0; i <= gaps; ++i) read.push_back(estimate_quantile(tail + (1 - 2 * tail) * i / gaps, e));
    read.front() = std::max(read.front(), truth.b_sigma > 0 ? 0.0 : 1e-9 * std::min(e.truth, e.sigma));
    const double lo = read.front(), hi = read.back();
    const int quarters = static_cast<int>(std::min(most, std::ceil(per_sigma * (hi - lo) / e.sigma)));
    for (int i = 1; i < quarters; ++i) read.push_back(lo + (hi - lo) * i / quarters);
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    return read;
}

// Both ends of n's interval across the estimates, their jumps located to
// 1e-9 of the range read. They do not depend on mu, and are kept for
// every mu asked.
struct CountEnds {
    EndProfile lower, upper;
};

CountEnds ends_across_estimates(std::int64_t n, const std::vector<double>& read, const Nuisance& truth,
                                const Level& level, const BetweenSteps& between) {
    const double jump_width = 1e-9 * (read.back() - read.front());
    const auto lower = [n, truth, level, between](double x) {
        if (between) between();
        return nuisance::uncertain_lower_end(n, reported_with(x, truth), level, between);
    };
    const auto upper = [n, truth, level, between](double x) {
        if (between) between();
        return nuisance::uncertain_upper_end(n, reported_with(x, truth), level, between);
    };
    return {EndProfile(lower, read, jump_width), EndProfile(upper, read, jump_width)};
}

// The estimates whose interval holds mu: its upper end reaches mu and its
// lower end does not pass it.
std::vector<Stretch> covering(const CountEnds& ends, double mu) {
    return without(ends.upper.reaching(mu), ends.lower.reaching(std::nextafter(mu, INFINITY)));
}

// Both estimates uncertain: the efficiency's estimate e is integrated
// outside, the background's inside, exactly as for one estimate:
//   C(mu) = int dF(e) sum_n P(n | eff mu + b) P(b' in X_n(e)),
// X_n(e) the background estimates whose interval, reported with e,
// holds mu. The interval reported with e is 1/e times the one in signal
// counts with the relative spread eff_sigma / e: mu lies in it when
// e mu lies in that one. Each e is a node of an adaptive Simpson rule in
// the probability u = F(e), its ends across b' kept for every mu asked;
// nodes halve the probability evenly, so that every mu meets the same
// nodes where it needs them.
struct EfficiencyNode {
    Nuisance reported;  // in signal counts, b read across the estimates
    double eff;         // the estimate e
    std::map<std::int64_t, CountEnds> ends;
};

}  // namespace

struct NuisanceCoverage::Profiles {
    // The estimates read: beyond the first and last (1e-7 each side) an
    // end keeps the side of mu it has there. One alone is a spread too
    // small to move the estimate off the truth in a double: every
    // experiment reports the truth's interval.
    std::vector<double> read;
    std::map<std::int64_t, CountEnds> ends;
    // With both uncertain: the efficiency's estimates by their
    // probability below, the true efficiency and its spread.
    bool both = false;
    Estimate efficiency{};
    std::map<double, EfficiencyNode> nodes;  // by the estimate: nodes a spread too small separates share one
};

NuisanceCoverage::NuisanceCoverage(const Nuisance& truth, const Level& level, BetweenSteps between)
    : truth_(nuisance::in_signal_counts(truth)), eff_(truth.eff), level_(level), between_(std::move(between)),
      profiles_(std::make_unique<Profiles>()) {
    check_nuisance(truth, level);
    if (!nuisance::uncertain(truth))
        throw std::domain_error("coverage under the nuisance needs an uncertain efficiency or background");
    if (truth.fix_uncertain)
        throw std::domain_error("coverage under the nuisance is computed for raw upper ends");
    profiles_->both = truth.eff_sigma > 0 && truth.b_sigma > 0;
    profiles_->efficiency = {truth.eff, truth.eff_sigma, truth.pdf};
    // With both uncertain every end read costs twice as much and is read
    // at every efficiency node: the background's estimates every half
    // deviation (at most 60) and 24 evenly in probability.
    profiles_->read = profiles_->both ? estimates_read(truth_, 24, 2, 60) : estimates_read(truth_);
}

NuisanceCoverage::~NuisanceCoverage() = default;
NuisanceCoverage::NuisanceCoverage(NuisanceCoverage&&) noexcept = default;

// Counts below 1e-9 are left out: together less than 1e-7. Each count
// asks for its intervals across the estimates, and past a mean count of
// 50 they take minutes (eff = 1 +- 0.2 at mu = 50, 70 counts: 2.3 min).
double NuisanceCoverage::at(double asked) const {
    // a mean count past 50 is refused below, whatever the efficiency
    if (!(asked >= 0 && std::isfinite(asked))) throw std::domain_error("mu is not a finite number >= 0");
    // in the mean signal count, as truth_ is
    const double mu = eff_ * asked;
    const Estimate e = varying(truth_);
    const double mean = mu + truth_.b;
    if (mean > 50) {
        std::ostringstream why;
        why.precision(17);
        why << "the coverage at mu = " << asked << " reaches counts near " << std::llround(mean)
            << ": under the nuisance each count's intervals are computed across the estimates, minutes past a mean "
               "count of 50; not computed";
        throw std::domain_error(why.str());
    }
    if (profiles_->both) return over_efficiencies(asked);
    const boost::math::poisson_distribution<double> counts(std::max(mean, 1e-300));
    const double reach = 8 * std::sqrt(mean) + 12;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(mean + reach));
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const double p = mean > 0 ? boost::math::pdf(counts, static_cast<double>(n)) : (n == 0 ? 1.0 : 0.0);
        if (p < 1e-9) continue;
        const std::vector<double>& read = profiles_->read;
        if (read.size() < 2) {
            const Interval i = nuisance::uncertain_interval(n, truth_, level_, between_);
            if (i.lower <= mu && mu <= i.upper) sum += p;
            continue;
        }
        auto found = profiles_->ends.find(n);
        if (found == profiles_->ends.end())
            found = profiles_->ends.emplace(n, ends_across_estimates(n, read, truth_, level_, between_)).first;
        for (const Stretch& s : covering(found->second, mu)) {
            const double below = s.from == read.front() ? 0.0 : estimate_cdf(s.from, e);
            const double above = s.to == read.back() ? 1.0 : estimate_cdf(s.to, e);
            sum += p * (above - below);
        }
    }
    return sum;
}

// The part of the coverage an efficiency estimate at probability u
// below it gives: the probability, over the background's estimates and
// the counts, that the interval reported with it holds mu.
double NuisanceCoverage::at_efficiency(double u, double asked) const {
    const Estimate& e = profiles_->efficiency;
    const double estimate = std::max(estimate_quantile(u, e), 1e-9 * std::min(e.truth, e.sigma));
    auto found = profiles_->nodes.find(estimate);
    if (found == profiles_->nodes.end()) {
        EfficiencyNode node;
        node.eff = estimate;
        node.reported = truth_;
        node.reported.eff_sigma = e.sigma / node.eff;
        found = profiles_->nodes.emplace(estimate, std::move(node)).first;
    }
    EfficiencyNode& node = found->second;
    const Estimate b = varying(truth_);
    const double mean = eff_ * asked + truth_.b;
    // in the signal counts the experiment's own estimate makes
    const double mu = node.eff * asked;
    const boost::math::poisson_distribution<double> counts(std::max(mean, 1e-300));
    const double reach = 8 * std::sqrt(mean) + 12;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(mean + reach));
    const std::vector<double>& read = profiles_->read;
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const double p = mean > 0 ? boost::math::pdf(counts, static_cast<double>(n)) : (n == 0 ? 1.0 : 0.0);
        if (p < 1e-9) continue;
        if (read.size() < 2) {
            const Interval i = nuisance::uncertain_interval(n, node.reported, level_, between_);
            if (i.lower <= mu && mu <= i.upper) sum += p;
            continue;
        }
        auto ends = node.ends.find(n);
        if (ends == node.ends.end())
            ends = node.ends.emplace(n, ends_across_estimates(n, read, node.reported, level_, between_)).first;
        for (const Stretch& s : covering(ends->second, mu)) {
            const double below = s.from == read.front() ? 0.0 : estimate_cdf(s.from, b);
            const double above = s.to == read.back() ? 1.0 : estimate_cdf(s.to, b);
            sum += p * (above - below);
        }
    }
    return sum;
}

// Adaptive Simpson over u in [1e-5, 1 - 1e-5], from 4 panels, each
// halved while its halves' sum differs from it by more than 15 times its
// share of 1e-5 (at most 10 times: panels of 2^-12); the 1e-5 of the
// probability each side takes the part at the nearest node. The part an
// efficiency gives is continuous where the background's spread smears
// the jumps of the ends across the efficiency's estimates, and jumps
// where that spread is small: with b = 1 +- 1e-300, eff = 1 +- 0.1 at
// mu = 3, panels of 1/32 left 3.3e-4 against the efficiency's exact
// integral; the halving goes on only about such a jump. Below the 1e-5
// quantile an efficiency estimate may lie near 0, where its relative
// spread runs to thousands and one interval to seconds.
double NuisanceCoverage::over_efficiencies(double asked) const {
    constexpr double tail = 1e-5;
    const auto f = [&](double v) { return at_efficiency(tail + (1 - 2 * tail) * v, asked); };
    constexpr double tolerance = 1e-5;
    constexpr int deepest = 10;
    const std::function<double(double, double, double, double, double, double, int)> panel =
        [&](double a, double c, double fa, double fm, double fc, double whole, int depth) {
            const double m = 0.5 * (a + c);
            const double lm = 0.5 * (a + m), rm = 0.5 * (m + c);
            const double flm = f(lm), frm = f(rm);
            const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (c - m) / 6 * (fm + 4 * frm + fc);
            const double split = left + right;
            if (depth >= deepest || std::fabs(split - whole) <= 15 * tolerance * (c - a))
                return split + (split - whole) / 15;
            return panel(a, m, fa, flm, fm, left, depth + 1) + panel(m, c, fm, frm, fc, right, depth + 1);
        };
    constexpr int panels = 4;
    const double first = f(0.0);
    double sum = 0, fa = first;
    for (int i = 0; i < panels; ++i) {
        const double a = static_cast<double>(i) / panels, c = static_cast<double>(i + 1) / panels;
        const double m = 0.5 * (a + c);
        const double fm = f(m), fc = f(c);
        sum += panel(a, c, fa, fm, fc, (c - a) / 6 * (fa + 4 * fm + fc), 0);
        fa = fc;
    }
    return std::clamp((1 - 2 * tail) * sum + tail * (first + fa), 0.0, 1.0);
}

double poisson_coverage(double mu, const Nuisance& truth, const Level& level) {
    return NuisanceCoverage(truth, level).at(mu);
}

}  // namespace fc
