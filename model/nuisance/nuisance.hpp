#pragma once

// model/nuisance: a count whose background and efficiency are uncertain,
// integrated out: intervals, sensitivity, coverage. It stands on
// model/poisson and model/numeric; model/limits stands on it, so it must
// not include limits (nor gauss).

// The Feldman-Cousins interval for a count whose background and signal
// efficiency are known only within their uncertainties (Conrad et al.,
// Phys. Rev. D 67 (2003) 012002): n ~ Poisson(eff' mu + b'), with eff'
// and b' drawn independently around their estimates and integrated out of
// the probability, q(n | mu) = E[P(n | eff' mu + b')]. The interval is
// for mu >= 0, the signal mean before efficiency. Every end is solved
// where membership changes, never read off a grid of mu. No I/O.

#include "model/numeric/level.hpp"
#include "model/poisson/poisson.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace fc {

// How an uncertain quantity spreads around its estimate: a Gaussian of
// the given mean and standard deviation, truncated at 0 and renormalised
// on [0, inf); or the log-normal whose own mean and standard deviation
// are the given ones.
enum class NuisancePdf { gauss, lognormal };

// The denominator of the ratio R(n) = q(n | mu) / d(n): q at the mean
// that maximises it (integrated), or P(n | max(n, b)), the likelihood at
// the estimates with nothing integrated (Hill, Phys. Rev. D 67 (2003)
// 118101).
enum class NuisanceOrdering { integrated, hill };

// The estimates and their standard deviations, absolute, in the units of
// b and of eff; a zero standard deviation means the quantity is known.
struct Nuisance {
    double b = 0;
    double b_sigma = 0;
    double eff = 1;
    double eff_sigma = 0;
    NuisancePdf pdf = NuisancePdf::gauss;
    NuisanceOrdering ordering = NuisanceOrdering::integrated;
    // A background measured in a sideband instead of b and b_sigma (both
    // then 0): `sideband` counts seen in a control region tau times the
    // signal region's. With a flat prior b' ~ Gamma(sideband + 1, rate
    // tau); pdf then concerns the efficiency alone. tau = 0: no sideband.
    std::int64_t sideband = 0;
    double tau = 0;
    // Fixed upper ends (UpperEnd::fixed) with an uncertainty too: the
    // known background's fix over the estimates b' from b to b + 1, the
    // spreads held. Off, the published method: raw with an uncertainty.
    bool fix_uncertain = false;
};

// Whether the background is a sideband's.
inline bool has_sideband(const Nuisance& nuisance) { return nuisance.tau != 0; }

// The background estimate the ordering and the start of searches take:
// b, or the sideband's m / tau.
inline double background_estimate(const Nuisance& nuisance) {
    return has_sideband(nuisance) ? static_cast<double>(nuisance.sideband) / nuisance.tau : nuisance.b;
}

// The domain answered when either uncertainty is above zero; with both
// zero the known-background model's own domain holds.
inline constexpr std::int64_t nuisance_largest_count = 10'000;
inline constexpr double nuisance_largest_background = 1e4;
inline constexpr double nuisance_largest_relative_sigma = 10;  // of max(b, 1) (any at b = 0) and of eff
inline constexpr double nuisance_smallest_efficiency = 1e-6;
inline constexpr double nuisance_largest_efficiency = 1e6;
// A sideband count up to the largest count, and a tau that leaves the
// background's mean (m + 1) / tau within the largest background.
inline constexpr std::int64_t nuisance_largest_sideband = nuisance_largest_count;

// std::domain_error, naming the value, for estimates outside the domain.
void check_nuisance(const Nuisance& nuisance, const Level& level);

// q(n | mu) for n >= 0 and mu >= 0, to 1e-12 relative.
double nuisance_probability(std::int64_t n, double mu, const Nuisance& nuisance);

// The mean mu >= 0 that maximises q(n | mu).
double nuisance_best_mean(std::int64_t n, const Nuisance& nuisance);

// Called before each interval (or end, or step of one) a long computation
// solves: the caller's chance to stop it, by throwing, within milliseconds.
using BetweenSteps = std::function<void()>;

// The interval for an observed n0: the infimum and supremum of every mu
// whose acceptance set holds n0. With both standard deviations zero it
// is the known-background interval of the mean eff mu, its upper end
// fixed or raw as asked; with either above zero the ends are raw (the
// fix has no published counterpart with uncertainties) unless
// fix_uncertain asks for the fix there too.
Interval poisson_interval(std::int64_t n0, const Nuisance& nuisance, const Level& level,
                          UpperEnd upper = UpperEnd::fixed, const BetweenSteps& between = {});

// Whether upper ends come out fixed: asked for, and nothing uncertain or
// fix_uncertain set.
bool upper_ends_fixed(const Nuisance& nuisance, UpperEnd upper);

// The average upper end sum_n q(n | 0) U(n) of an experiment expecting
// the background alone.
double poisson_sensitivity(const Nuisance& nuisance, const Level& level, UpperEnd upper = UpperEnd::fixed,
                           const BetweenSteps& between = {});

// The coverage at a true mu and background truth.b when the experiment
// measures its background in a sideband truth.tau times the signal
// region (truth.sideband is not read: it is drawn): the probability that
// the interval from (n, m) holds mu, n ~ Poisson(eff mu + b) and m ~
// Poisson(tau b) drawn together, the efficiency known. A sum over both
// counts, each cut where what is left holds below 1e-9; the intervals
// found are kept for the next mu.
class SidebandCoverage {
public:
    SidebandCoverage(const Nuisance& truth, const Level& level, BetweenSteps between = {});
    ~SidebandCoverage();
    SidebandCoverage(SidebandCoverage&&) noexcept;
    double at(double mu) const;

private:
    struct Intervals;
    Nuisance truth_;
    Level level_;
    BetweenSteps between_;
    std::unique_ptr<Intervals> intervals_;
};

}  // namespace fc

namespace fc {

// The coverage at a true mu with an uncertain efficiency, background or
// both: the probability that the interval holds mu when n ~ Poisson(eff
// mu + b) with the true eff and b of `truth`, and the experiment's
// estimates are drawn independently from truth's pdfs about the truth
// (with truth's spreads). An integral over the estimates, to about 1e-5
// for one; for both, the efficiency's by an adaptive Simpson rule, to
// about 1e-5 (within 1e-4).
double poisson_coverage(double mu, const Nuisance& truth, const Level& level);

// The same at many mu: what does not depend on mu (each count's upper ends
// across the background estimates) is computed once and kept.
class NuisanceCoverage {
public:
    NuisanceCoverage(const Nuisance& truth, const Level& level, BetweenSteps between = {});
    ~NuisanceCoverage();
    NuisanceCoverage(NuisanceCoverage&&) noexcept;
    double at(double mu) const;

private:
    struct Profiles;
    double at_efficiency(double estimate, double asked) const;
    double over_efficiencies(double asked) const;
    Nuisance truth_;  // in the mean signal count: eff 1, its spread relative
    double eff_;      // the true efficiency, mu's scale to that count
    Level level_;
    BetweenSteps between_;
    std::unique_ptr<Profiles> profiles_;
};

}  // namespace fc
