#include "model/nuisance/end_profile.hpp"
#include "model/nuisance/law.hpp"
#include "model/nuisance/model.hpp"
#include "model/numeric/kronrod.hpp"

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

// A count's ends across the estimates, their jumps located to 1e-9 of
// the range read. They do not depend on mu, and what is read is kept for
// every mu asked. The lower end costs little and is read whole; the
// upper end, nearly all of the cost (a walk down from where n surely
// leaves the sets, against a few ties for the lower), is read only where
// the lower end lets mu in, as the interval holds mu nowhere else: at b
// = 1.8 +- 0.5, eff = 0.42 +- 0.06, mu = 2 the counts from 10 up never
// do, and they are the dearest.
class CountEnds {
public:
    CountEnds(std::int64_t n, const std::vector<double>& read, const Nuisance& reported, const Level& level,
              const BetweenSteps& between)
        : n_(n), read_(read), reported_(reported), level_(level), between_(between),
          jump_width_(1e-9 * (read.back() - read.front())),
          lower_(
              [this](double x) {
                  step();
                  return nuisance::uncertain_lower_end(n_, reported_with(x, reported_), level_, between_);
              },
              read, jump_width_) {}
    CountEnds(const CountEnds&) = delete;
    CountEnds& operator=(const CountEnds&) = delete;

    // The estimates whose interval holds mu: its lower end does not pass
    // mu and its upper end reaches it.
    std::vector<Stretch> covering(double mu) {
        const std::vector<Stretch> let_in =
            without({{read_.front(), read_.back()}}, lower_.reaching(std::nextafter(mu, INFINITY)));
        std::vector<Stretch> found;
        for (const Stretch& s : let_in) {
            std::vector<double> xs{s.from};
            for (const double x : read_)
                if (x > s.from && x < s.to) xs.push_back(x);
            if (s.to > s.from) xs.push_back(s.to);
            if (xs.size() < 2) continue;
            const EndProfile upper([this](double x) { return upper_end(x); }, xs, jump_width_);
            for (const Stretch& t : upper.reaching(mu)) found.push_back(t);
        }
        return found;
    }

private:
    void step() const {
        if (between_) between_();
    }

    double upper_end(double x) {
        const auto kept = upper_.find(x);
        if (kept != upper_.end()) return kept->second;
        step();
        const double end = nuisance::uncertain_upper_end(n_, reported_with(x, reported_), level_, between_);
        upper_.emplace(x, end);
        return end;
    }

    std::int64_t n_;
    const std::vector<double>& read_;
    Nuisance reported_;
    Level level_;
    BetweenSteps between_;
    double jump_width_;
    EndProfile lower_;
    std::map<double, double> upper_;  // the upper end by the estimate
};

// The counts' part of the coverage for one reported model (in signal
// counts, its estimate read across `read`, of law `estimate`): sum_n P(n
// | mean) P(estimate in X_n), the interval for n holding mu. Counts below
// `least` are left out.
struct Counts {
    const std::vector<double>& read;
    Estimate estimate;
    const Level& level;
    const BetweenSteps& between;
    double least;
};

double over_counts(const Nuisance& reported, double mu, double mean, std::map<std::int64_t, std::unique_ptr<CountEnds>>& kept,
                   const Counts& counts) {
    const boost::math::poisson_distribution<double> poisson(std::max(mean, 1e-300));
    const double reach = 8 * std::sqrt(mean) + 12;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(mean + reach));
    const std::vector<double>& read = counts.read;
    double sum = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const double p = mean > 0 ? boost::math::pdf(poisson, static_cast<double>(n)) : (n == 0 ? 1.0 : 0.0);
        if (p < counts.least) continue;
        if (read.size() < 2) {
            const Interval i = nuisance::uncertain_interval(n, reported, counts.level, counts.between);
            if (i.lower <= mu && mu <= i.upper) sum += p;
            continue;
        }
        std::unique_ptr<CountEnds>& ends = kept[n];
        if (!ends) ends = std::make_unique<CountEnds>(n, read, reported, counts.level, counts.between);
        for (const Stretch& s : ends->covering(mu)) {
            const double below = s.from == read.front() ? 0.0 : estimate_cdf(s.from, counts.estimate);
            const double above = s.to == read.back() ? 1.0 : estimate_cdf(s.to, counts.estimate);
            sum += p * (above - below);
        }
    }
    return sum;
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
    std::map<std::int64_t, std::unique_ptr<CountEnds>> ends;
};

// The efficiency's estimate at the normal score z, the score of an
// estimate, and the score's density: e + sigma z, truncated at z = -e /
// sigma, or exp(m + s z) for the log-normal.
double estimate_at_score(double z, const Estimate& e) {
    if (e.pdf == NuisancePdf::lognormal) {
        const nuisance::LogSpread log = nuisance::log_spread(e.truth, e.sigma);
        return std::exp(log.mean + log.sigma * z);
    }
    return e.truth + e.sigma * z;
}

double score_of(double x, const Estimate& e) {
    if (e.pdf == NuisancePdf::lognormal) {
        const nuisance::LogSpread log = nuisance::log_spread(e.truth, e.sigma);
        return (std::log(x) - log.mean) / log.sigma;
    }
    return (x - e.truth) / e.sigma;
}

// up to a constant factor, which the means below cancel
double score_density(double z) { return std::exp(-0.5 * z * z); }

// The mean of the part f over the estimates of scores [za, zc], weighed by
// their density, by a Kronrod rule and by its Gauss rule.
struct RuleMeans {
    double kronrod, gauss;
};

template <class F>
RuleMeans weighed_means(const F& f, double za, double zc, const Estimate& e, const KronrodPair& rule) {
    const double mid = 0.5 * (za + zc), half = 0.5 * (zc - za);
    double k_sum = 0, k_weight = 0, g_sum = 0, g_weight = 0;
    const auto add = [&](double z, double kronrod_weight, double gauss_weight) {
        const double density = score_density(z);
        const double value = f(estimate_at_score(z, e)) * density;
        k_sum += kronrod_weight * value;
        k_weight += kronrod_weight * density;
        g_sum += gauss_weight * value;
        g_weight += gauss_weight * density;
    };
    add(mid, rule.kronrod[0], rule.gauss[0]);
    for (std::size_t i = 1; i < rule.x.size(); ++i) {
        const double gauss_weight = i % 2 == 0 ? rule.gauss[i / 2] : 0.0;
        add(mid - half * rule.x[i], rule.kronrod[i], gauss_weight);
        add(mid + half * rule.x[i], rule.kronrod[i], gauss_weight);
    }
    return {k_sum / k_weight, g_sum / g_weight};
}

// The same mean by the 2-point Gauss rule.
template <class F>
double two_point_mean(const F& f, double za, double zc, const Estimate& e) {
    const double mid = 0.5 * (za + zc), offset = 0.5 * (zc - za) / std::sqrt(3.0);
    double sum = 0, weight = 0;
    for (const double z : {mid - offset, mid + offset}) {
        const double density = score_density(z);
        sum += f(estimate_at_score(z, e)) * density;
        weight += density;
    }
    return sum / weight;
}

}  // namespace

struct NuisanceCoverage::Profiles {
    // The estimates read: beyond the first and last (1e-7 each side) an
    // end keeps the side of mu it has there. One alone is a spread too
    // small to move the estimate off the truth in a double: every
    // experiment reports the truth's interval.
    std::vector<double> read;
    std::map<std::int64_t, std::unique_ptr<CountEnds>> ends;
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
    // With both uncertain every end read costs more and is read at every
    // efficiency node: the background's estimates every deviation (at most
    // 30) and 12 evenly in probability. Thinner reads changed no digit of
    // 0.9296380166 (b = 1.8 +- 0.5, eff = 0.42 +- 0.06, mu = 2) against
    // reads every half deviation and 24 evenly: a gap is halved wherever
    // its end rises or its slope departs from its neighbours'.
    profiles_->read = profiles_->both ? estimates_read(truth_, 12, 1, 30) : estimates_read(truth_);
}

NuisanceCoverage::~NuisanceCoverage() = default;
NuisanceCoverage::NuisanceCoverage(NuisanceCoverage&&) noexcept = default;

// Counts below 1e-9 are left out: together less than 1e-7 (with both
// estimates uncertain, where every count is read at every efficiency
// node, those below 1e-7: together about 1e-6 at most). Each count
// asks for its intervals across the estimates, and past a mean count of
// 50 they take minutes (eff = 1 +- 0.2 at mu = 50, 70 counts: 93 s).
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
    return over_counts(truth_, mu, mean, profiles_->ends, {profiles_->read, e, level_, between_, 1e-9});
}

// The part of the coverage an efficiency estimate gives: the
// probability, over the background's estimates and the counts, that the
// interval reported with it holds mu.
double NuisanceCoverage::at_efficiency(double estimate, double asked) const {
    const Estimate& e = profiles_->efficiency;
    estimate = std::max(estimate, 1e-9 * std::min(e.truth, e.sigma));
    auto found = profiles_->nodes.find(estimate);
    if (found == profiles_->nodes.end()) {
        EfficiencyNode node;
        node.eff = estimate;
        node.reported = truth_;
        node.reported.eff_sigma = e.sigma / node.eff;
        found = profiles_->nodes.emplace(estimate, std::move(node)).first;
    }
    EfficiencyNode& node = found->second;
    // in the signal counts the experiment's own estimate makes
    const double mu = node.eff * asked;
    return over_counts(node.reported, mu, eff_ * asked + truth_.b, node.ends,
                       {profiles_->read, varying(truth_), level_, between_, 1e-7});
}

// The efficiency's estimate is integrated over its normal score z (e' =
// e + sigma z for the truncated Gaussian, ln e' = m + s z for the
// log-normal). In the probability u the part an estimate gives is not
// smooth at the ends, as dz/du grows without bound there: it fell from
// 0.886 to 0.775 between u = 0.004 and 1e-5 (b = 1.8 +- 0.5, eff = 0.42
// +- 0.06 at mu = 5), and a rule in u took ever more nodes toward them,
// at small estimates where one interval costs ten times the usual. In z
// it is smooth wherever the background's spread smears the jumps of the
// ends across the efficiency's estimates: a 15-point Gauss-Kronrod rule
// over the middle is good to about 1e-6 with 15 nodes (an adaptive
// Simpson rule in u took 97 at b = 0.5 +- 0.2, eff = 1 +- 0.05, mu = 1).
//  - The middle, from the 1e-3 quantile to the 1 - 1e-3 one: each
//    panel's part is its mean over the estimates there (the rule's sum of
//    part times density over its sum of density, so that the rule's error
//    on the density's bell cancels) times the panel's probability from
//    the distribution function. A panel whose Gauss mean departs from its
//    Kronrod mean by more than 5e-5 of coverage is halved, twice at most;
//    one holding under 5 % of the probability takes the 7-point rule, its
//    nodes lying at small or large estimates, where they are dearest.
//  - Past two halvings the part may jump, as where the background's
//    spread is small (b = 1 +- 1e-300, eff = 1 +- 0.1 at mu = 3: even
//    panels of 1/32 in u left 3.3e-4 against the efficiency's exact
//    integral): an adaptive Simpson rule in u halves on about each jump,
//    two nodes a halving where a Gauss-Kronrod rule would take thirty.
//  - The fringes from 1e-5 to 1e-3 take two Gauss points each; the last
//    1e-5 each side the part at the nearest node (below that quantile an
//    estimate may lie near 0, where its relative spread runs to thousands
//    and one interval to seconds).
double NuisanceCoverage::over_efficiencies(double asked) const {
    constexpr double tail = 1e-5, fringe = 1e-3;
    const Estimate& e = profiles_->efficiency;
    // the part at the lowest and highest estimates read, for the tails
    std::pair<double, double> lowest{INFINITY, 0.0}, highest{-INFINITY, 0.0};
    const auto part = [&](double estimate) {
        const double p = at_efficiency(estimate, asked);
        if (estimate < lowest.first) lowest = {estimate, p};
        if (estimate > highest.first) highest = {estimate, p};
        return p;
    };
    // Simpson in u: each panel halved while its halves' sum differs from
    // it by more than 15 times its share of 1e-5, at most 10 times
    const auto at_u = [&](double u) { return part(estimate_quantile(u, e)); };
    const std::function<double(double, double, double, double, double, double, int)> simpson =
        [&](double a, double c, double fa, double fm, double fc, double whole, int depth) {
            constexpr double tolerance = 1e-5;
            constexpr int deepest = 10;
            const double m = 0.5 * (a + c);
            const double lm = 0.5 * (a + m), rm = 0.5 * (m + c);
            const double flm = at_u(lm), frm = at_u(rm);
            const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (c - m) / 6 * (fm + 4 * frm + fc);
            const double split = left + right;
            if (depth >= deepest || std::fabs(split - whole) <= 15 * tolerance * (c - a))
                return split + (split - whole) / 15;
            return simpson(a, m, fa, flm, fm, left, depth + 1) + simpson(m, c, fm, frm, fc, right, depth + 1);
        };
    const std::function<double(double, double, int)> panel = [&](double za, double zc, int depth) {
        const double ua = estimate_cdf(estimate_at_score(za, e), e), uc = estimate_cdf(estimate_at_score(zc, e), e);
        const RuleMeans means = weighed_means(part, za, zc, e, uc - ua < 0.05 ? kronrod_7() : kronrod_15());
        if (std::fabs(means.kronrod - means.gauss) * (uc - ua) <= 5e-5) return means.kronrod * (uc - ua);
        const double zm = 0.5 * (za + zc);
        if (depth < 2) return panel(za, zm, depth + 1) + panel(zm, zc, depth + 1);
        const double um = 0.5 * (ua + uc);
        const double fa = at_u(ua), fm = at_u(um), fc = at_u(uc);
        return simpson(ua, uc, fa, fm, fc, (uc - ua) / 6 * (fa + 4 * fm + fc), 0);
    };
    const double low = estimate_quantile(tail, e), high = estimate_quantile(1 - tail, e);
    // a spread too small to move the estimate in a double
    if (!(low < high)) return part(low);
    const double inner_low = estimate_quantile(fringe, e), inner_high = estimate_quantile(1 - fringe, e);
    const auto fringe_part = [&](double from, double to) {
        return two_point_mean(part, score_of(from, e), score_of(to, e), e) * (estimate_cdf(to, e) - estimate_cdf(from, e));
    };
    const double sum =
        panel(score_of(inner_low, e), score_of(inner_high, e), 0) + fringe_part(low, inner_low) + fringe_part(inner_high, high);
    return std::clamp(sum + tail * (lowest.second + highest.second), 0.0, 1.0);
}

double poisson_coverage(double mu, const Nuisance& truth, const Level& level) {
    return NuisanceCoverage(truth, level).at(mu);
}

}  // namespace fc
