#pragma once

// A deliberately plain Roe-Woodroofe construction, sharing nothing with
// the model but the definitions: q(n | mu) summed term by term, each
// count's best mean found by a ternary search of q itself, each
// acceptance set by sorting the counts by R, and an interval's ends by
// walking a fine grid of mu and bisecting every change of membership.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace brute_rw {

struct Belt {
    std::int64_t n0;
    double b, cl;
    std::vector<long double> background;  // P(k | b) / P(B <= n0), k = 0 .. n0
    mutable std::vector<long double> best_q;  // q(n | mu_best(n)), filled as needed

    Belt(std::int64_t n0_, double b_, double cl_) : n0(n0_), b(b_), cl(cl_) {
        long double sum = 0;
        for (std::int64_t k = 0; k <= n0; ++k) {
            background.push_back(std::exp(k * std::log((long double)b) - b - std::lgamma((long double)k + 1)));
            if (b == 0) background.back() = k == 0 ? 1 : 0;
            sum += background.back();
        }
        for (auto& w : background) w /= sum;
    }

    static long double poisson(std::int64_t n, long double m) {
        if (n < 0) return 0;
        if (m == 0) return n == 0 ? 1 : 0;
        return std::exp(n * std::log(m) - m - std::lgamma((long double)n + 1));
    }

    long double q(std::int64_t n, long double mu) const {
        long double sum = 0;
        for (std::int64_t k = 0; k <= std::min(n, n0); ++k) sum += background[k] * poisson(n - k, mu);
        return sum;
    }

    // q(n | mu) for n = 0 .. last at once, the signal's probabilities
    // taken each from the one before.
    std::vector<long double> all_q(std::int64_t last, long double mu) const {
        std::vector<long double> signal(last + 1);
        signal[0] = std::exp(-mu);
        for (std::int64_t j = 1; j <= last; ++j) signal[j] = signal[j - 1] * mu / j;
        std::vector<long double> qs(last + 1, 0.0L);
        for (std::int64_t n = 0; n <= last; ++n)
            for (std::int64_t k = 0; k <= std::min(n, n0); ++k) qs[n] += background[k] * signal[n - k];
        return qs;
    }

    // q(n | mu) is unimodal in mu, its peak no further than n.
    long double best(std::int64_t n) const {
        while ((std::int64_t)best_q.size() <= n) {
            const std::int64_t m = best_q.size();
            long double lo = 0, hi = m + 1;
            for (int i = 0; i < 110; ++i) {  // (2/3)^110 of the range is below 1e-17 of it
                const long double x1 = lo + (hi - lo) / 3, x2 = hi - (hi - lo) / 3;
                (q(m, x1) < q(m, x2) ? lo : hi) = (q(m, x1) < q(m, x2) ? x1 : x2);
            }
            best_q.push_back(std::max({q(m, lo), q(m, 0), q(m, m)}));
        }
        return best_q[n];
    }

    bool member(double mu) const {
        const double s = mu + b;
        const auto last = static_cast<std::int64_t>(s + 12 * std::sqrt(s) + 30);
        std::vector<std::int64_t> order(last + 1);
        std::iota(order.begin(), order.end(), 0);
        const std::vector<long double> qs = all_q(last, mu);
        std::vector<long double> r(last + 1);
        for (std::int64_t n = 0; n <= last; ++n) r[n] = qs[n] / best(n);
        std::stable_sort(order.begin(), order.end(), [&](auto i, auto j) { return r[i] > r[j]; });
        long double sum = 0;
        for (const auto n : order) {
            if (sum >= cl) return false;
            if (n == n0) return true;
            sum += qs[n];
        }
        return false;
    }

    double bisect(double in, double out) const {
        for (int i = 0; i < 200 && std::fabs(out - in) > 1e-13 * std::max(1.0, std::fabs(in)); ++i) {
            const double mid = 0.5 * (in + out);
            (member(mid) ? in : out) = mid;
        }
        return 0.5 * (in + out);
    }
};

struct Stretch {
    double from, to;
};

inline std::vector<Stretch> member_stretches(const Belt& belt, double top, double step) {
    std::vector<Stretch> stretches;
    double previous = 1e-12;
    bool was = belt.member(previous);
    if (was) stretches.push_back({0, 0});
    for (double mu = step; mu <= top; mu += step) {
        const bool is = belt.member(mu);
        if (is != was) {
            if (is) stretches.push_back({belt.bisect(mu, previous), 0});
            else stretches.back().to = belt.bisect(previous, mu);
        }
        was = is;
        previous = mu;
    }
    return stretches;
}

}  // namespace brute_rw
