#include "model/poisson/poisson.hpp"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>

namespace fc {

namespace {

// The counts further than this many standard deviations (and as many
// counts) from the mean hold less than 1e-24 of its probability together,
// far below what a coverage near cl can show.
constexpr double negligible_sigmas = 12;

// P(first <= n <= last | m) from the two tails it leaves out, each a
// regularized incomplete gamma function: P(n < first) = Q(first, m) and
// P(n > last) = P(last + 1, m). Two calls whatever the run's length, where
// a sum of its terms took as many as 24 sqrt(m) of them; each tail is
// accurate to its own few ulps, so the run is to a few 1e-16.
double run_probability(std::int64_t first, std::int64_t last, double m) {
    const double below = first == 0 ? 0.0 : boost::math::gamma_q(static_cast<double>(first), m);
    const double above = boost::math::gamma_p(static_cast<double>(last) + 1, m);
    return std::max(0.0, 1 - below - above);
}

// The counts from mean - spread to mean + spread hold all the rest.
double spread(double mean) { return negligible_sigmas * std::sqrt(mean) + negligible_sigmas; }

}  // namespace

CountRange PoissonCoverage::counts_needed(double b, double mu_largest) {
    const double first = std::max(0.0, std::floor(b - spread(b)));
    const double last = std::ceil(b + mu_largest + spread(b + mu_largest));
    return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

// More intervals than a coverage may ask for: its time grows with their
// square, and 20000 (b near 4.6e5 at the default range) take 0.6 s.
constexpr std::int64_t most_coverage_counts = 20'000;

std::string PoissonCoverage::refusal(double b, double mu_largest) {
    const CountRange counts = counts_needed(b, mu_largest);
    if (counts.n2 > poisson_largest_count) return "needs counts above " + std::to_string(poisson_largest_count);
    if (counts.n2 - counts.n1 + 1 > most_coverage_counts)
        return "needs the intervals of more than " + std::to_string(most_coverage_counts) + " counts";
    return "";
}

PoissonCoverage::PoissonCoverage(double b, const Level& level, UpperEnd upper, double mu_largest)
    : PoissonCoverage(b, mu_largest, [&](std::int64_t n) { return poisson_interval(n, b, level, upper); }) {}

// Lower ends grow with n: the first n whose lower end passes mu_largest
// ends the list.
PoissonCoverage::PoissonCoverage(double b, double mu_largest, const std::function<Interval(std::int64_t)>& interval_of)
    : b_(b), mu_largest_(mu_largest) {
    const CountRange counts = counts_needed(b, mu_largest);
    first_n_ = counts.n1;
    for (std::int64_t n = counts.n1; n <= std::min(counts.n2, poisson_largest_count); ++n) {
        const Interval interval = interval_of(n);
        if (interval.lower > mu_largest) break;
        intervals_.push_back(interval);
    }
}

template <typename Holds>
double PoissonCoverage::probability(double mu, Holds holds) const {
    const double mean = mu + b_;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(mean - spread(mean)))) - first_n_;
    const auto last = static_cast<std::int64_t>(std::ceil(mean + spread(mean))) - first_n_;
    const auto size = static_cast<std::int64_t>(intervals_.size());
    double sum = 0;
    const std::int64_t end = std::min(last, size - 1);
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= end; ++i) {
        if (!holds(intervals_[i])) continue;
        const std::int64_t run_start = i;
        while (i + 1 <= end && holds(intervals_[i + 1])) ++i;
        sum += run_probability(first_n_ + run_start, first_n_ + i, mean);
    }
    return sum;
}

std::vector<CoverageStep> PoissonCoverage::steps() const {
    std::vector<double> ends{0.0};
    for (const Interval& interval : intervals_) {
        ends.push_back(interval.lower);
        ends.push_back(interval.upper);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<CoverageStep> steps;
    for (const double mu : ends) {
        if (mu > mu_largest_) break;
        const auto holds_above = [mu](const Interval& i) { return i.lower <= mu && mu < i.upper; };
        const auto holds_below = [mu](const Interval& i) { return i.lower < mu && mu <= i.upper; };
        const double above = probability(mu, holds_above);
        const double below = mu == 0 ? above : probability(mu, holds_below);
        steps.push_back({mu, below, above});
    }
    return steps;
}

double PoissonCoverage::at(double mu) const {
    return probability(mu, [mu](const Interval& i) { return i.lower <= mu && mu <= i.upper; });
}

}  // namespace fc
