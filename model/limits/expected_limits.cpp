#include "model/limits/expected_limits.hpp"

#include "model/limits/limit_outcomes.hpp"
#include "model/limits/method_ends.hpp"
#include "model/poisson/ends.hpp"

#include <boost/math/distributions/poisson.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace fc {

namespace {

using limits::Outcome;

// The counts poisson_sensitivity sums over: beyond 9 standard deviations
// (and 20 counts) from b lies less than 1e-18 of the probability, below
// anything the mean or a point of the band can show.
std::vector<Outcome> outcomes(double b, const std::function<double(std::int64_t)>& upper_limit,
                              const std::function<void()>& between) {
    if (b == 0) return {{upper_limit(0), 1.0}};
    const boost::math::poisson_distribution<double> counts(b);
    const double reach = 9 * std::sqrt(b) + 20;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(b - reach)));
    const auto last = static_cast<std::int64_t>(std::ceil(b + reach));
    std::vector<Outcome> list;
    list.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t n = first; n <= last; ++n) {
        if (between) between();
        list.push_back({upper_limit(n), boost::math::pdf(counts, static_cast<double>(n))});
    }
    return list;
}

double mean_of(const std::vector<Outcome>& list) {
    double sum = 0;
    for (const Outcome& o : list) sum += o.probability * o.limit;
    return sum;
}

// The probabilities of the band's points: Phi(k) for k = -2 .. 2.
std::array<double, 5> band_probabilities() {
    std::array<double, 5> p{};
    for (int k = -2; k <= 2; ++k) p[k + 2] = 0.5 * std::erfc(-k / std::sqrt(2.0));
    return p;
}

// Equal limits count together: a point is read where the last of them
// has been added.
std::array<double, 5> band_points(std::vector<Outcome> list) {
    std::stable_sort(list.begin(), list.end(), [](const Outcome& x, const Outcome& y) { return x.limit < y.limit; });
    const std::array<double, 5> wanted = band_probabilities();
    std::array<double, 5> points{};
    std::size_t next = 0;
    double cumulative = 0;
    for (std::size_t i = 0; i < list.size() && next < wanted.size(); ++i) {
        cumulative += list[i].probability;
        if (i + 1 < list.size() && list[i + 1].limit == list[i].limit) continue;
        while (next < wanted.size() && cumulative >= wanted[next]) points[next++] = list[i].limit;
    }
    // the mass left out past the summed counts is below 1e-12
    for (; next < wanted.size(); ++next) points[next] = list.back().limit;
    return points;
}

}  // namespace

ExpectedLimits limits::expected_of(const std::vector<Outcome>& list) {
    const std::array<double, 5> points = band_points(list);
    return {mean_of(list), points[0], points[1], points[2], points[3], points[4]};
}

ExpectedLimits expected_upper_limits(double b, const std::function<double(std::int64_t)>& upper_limit,
                                     const std::function<void()>& between) {
    return limits::expected_of(outcomes(b, upper_limit, between));
}

ExpectedLimits poisson_expected(double b, const Level& level, Method method, UpperEnd upper,
                                const std::function<void()>& between) {
    poisson::check_background_and_level(b, level);
    if (method == Method::rw && b > roe_woodroofe_expected_largest_background)
        throw std::domain_error("Roe-Woodroofe expected limits are computed for b up to 1e5 only: each count "
                                "needs a belt of its own, and past that the counts within reach of b take minutes");
    const auto limit = [&](std::int64_t n) { return limits::method_ends(method, n, b, level, upper).upper; };
    ExpectedLimits expected = expected_upper_limits(b, limit, between);
    if (method == Method::fc) expected.mean = poisson_sensitivity(b, level, upper);
    return expected;
}

}  // namespace fc
