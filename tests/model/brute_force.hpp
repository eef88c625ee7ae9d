#pragma once

// A deliberately plain Feldman-Cousins construction for a count over a
// known background, sharing nothing with the model but the definitions:
// each acceptance set built by sorting the counts by their ratio R, and an
// interval's ends found by walking a fine grid of mu and bisecting every
// change of membership. Slow, simple and independent: the yardstick.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace brute {

inline double log_poisson(double n, double s) {
    if (s == 0) return n == 0 ? 0.0 : -INFINITY;
    return n * std::log(s) - s - std::lgamma(n + 1);
}

// The counts in the acceptance set of mu: all counts in decreasing R,
// taken until their probability reaches cl. Counts more than 12 standard
// deviations (and 30) from the mean, whose probability is below 1e-30,
// are left out.
inline std::vector<std::int64_t> acceptance_set(double mu, double b, double cl) {
    const double s = mu + b;
    const auto first = static_cast<std::int64_t>(std::max(0.0, s - 12 * std::sqrt(s) - 30));
    const auto last = static_cast<std::int64_t>(s + 12 * std::sqrt(s) + 30);
    std::vector<std::int64_t> order(last - first + 1);
    std::iota(order.begin(), order.end(), first);
    std::vector<double> log_r(order.size());
    for (const auto n : order) {
        const double nd = static_cast<double>(n);
        log_r[n - first] = log_poisson(nd, s) - log_poisson(nd, std::max(nd, b));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](auto i, auto j) { return log_r[i - first] > log_r[j - first]; });
    std::vector<std::int64_t> taken;
    double sum = 0;
    for (const auto n : order) {
        if (sum >= cl) break;
        taken.push_back(n);
        sum += std::exp(log_poisson(static_cast<double>(n), s));
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

inline bool member(std::int64_t n0, double mu, double b, double cl) {
    const auto set = acceptance_set(mu, b, cl);
    return std::binary_search(set.begin(), set.end(), n0);
}

// The stretches of mu in [0, top] whose acceptance sets hold n0, each end
// bisected to 1e-13. Membership is sampled every `step`, so a stretch
// narrower than that can be missed.
struct Stretch {
    double from, to;
};

inline double bisect_change(std::int64_t n0, double b, double cl, double in, double out) {
    for (int i = 0; i < 200 && std::fabs(out - in) > 1e-13 * std::max(1.0, std::fabs(in)); ++i) {
        const double mid = 0.5 * (in + out);
        (member(n0, mid, b, cl) ? in : out) = mid;
    }
    return 0.5 * (in + out);
}

inline std::vector<Stretch> member_stretches(std::int64_t n0, double b, double cl, double top, double step) {
    std::vector<Stretch> stretches;
    // mu = 0 itself is a tie of every count up to b; its neighbourhood decides.
    double previous = 1e-12;
    bool was_member = member(n0, previous, b, cl);
    if (was_member) stretches.push_back({0, 0});
    for (double mu = step; mu <= top; mu += step) {
        const bool is_member = member(n0, mu, b, cl);
        if (is_member != was_member) {
            if (is_member) stretches.push_back({bisect_change(n0, b, cl, mu, previous), 0});
            else stretches.back().to = bisect_change(n0, b, cl, previous, mu);
        }
        was_member = is_member;
        previous = mu;
    }
    return stretches;
}

}  // namespace brute

namespace brute {

// The largest mu in [0, top] whose acceptance set holds n0, walking down
// from top in steps; 0 when none does.
inline double last_member(std::int64_t n0, double b, double cl, double top, double step) {
    for (double mu = top; mu > 0; mu -= step)
        if (member(n0, mu, b, cl)) return bisect_change(n0, b, cl, mu, mu + step);
    return 0;
}

}  // namespace brute
