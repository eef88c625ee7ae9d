#pragma once

// A deliberately plain construction of the Feldman-Cousins belt for a
// count with an uncertain efficiency and background, sharing nothing
// with the model but the definitions: q(n | mu) by composite Simpson over
// the pdfs written out, mu_best by a scan and golden sections, each
// acceptance set by sorting the counts by R, and an interval's ends by
// walking a grid of mu and bisecting every change of membership. Slow,
// simple and independent: the yardstick.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <vector>

namespace brute_nuisance {

struct Case {
    double b, b_sigma, eff, eff_sigma;
    bool lognormal;
    bool hill = false;  // the denominator P(n | max(n, b)), nothing integrated
};

// Composite Simpson's rule with `parts` (even) intervals.
inline double simpson(const std::function<double(double)>& f, double lo, double hi, int parts) {
    const double h = (hi - lo) / parts;
    double sum = f(lo) + f(hi);
    for (int i = 1; i < parts; ++i) sum += f(lo + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// Past a thousand counts in long double: at tens of thousands the
// exponent's terms run to 1e5, whose rounding in double would be 1e-11
// of the probability.
inline double poisson(int n, double lambda) {
    if (lambda <= 0) return n == 0 ? 1.0 : 0.0;
    if (n <= 1000) return std::exp(n * std::log(lambda) - lambda - std::lgamma(n + 1.0));
    const long double l = lambda;
    return static_cast<double>(std::exp(n * std::log(l) - l - std::lgamma(n + 1.0L)));
}

inline double normal(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI); }

// E[g(x)] for x spread around `mean` by `sigma`: a Gaussian truncated at 0
// and renormalised, or the log-normal of that mean and sd; g(mean) when
// sigma is 0. Twelve standard deviations (of ln x, for the log-normal)
// each side.
inline double expect(double mean, double sigma, bool lognormal, const std::function<double(double)>& g, int parts) {
    if (sigma == 0) return g(mean);
    if (lognormal) {
        const double s = std::sqrt(std::log1p(sigma * sigma / (mean * mean)));
        const double m = std::log(mean) - s * s / 2;
        return simpson([&](double v) { return g(std::exp(v)) * normal((v - m) / s) / s; }, m - 12 * s, m + 12 * s, parts);
    }
    const double z = 0.5 * std::erfc(-mean / sigma / std::sqrt(2.0));  // P(x >= 0)
    const double lo = std::max(0.0, mean - 12 * sigma);
    return simpson([&](double x) { return g(x) * normal((x - mean) / sigma) / sigma; }, lo, mean + 12 * sigma, parts) / z;
}

inline double q(int n, double mu, const Case& c, int parts) {
    return expect(c.eff, c.eff_sigma, c.lognormal, [&](double e) {
        return expect(c.b, c.b_sigma, c.lognormal, [&](double b) { return poisson(n, e * mu + b); }, parts);
    }, parts);
}

// Whether n0 is in the acceptance set: the counts ranked by ratio, the
// set filled until it holds cl (ties in the order the counts come).
inline bool in_sorted_set(int n0, double cl, const std::vector<double>& prob, const std::vector<double>& ratio) {
    std::vector<int> order(prob.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return ratio[i] > ratio[j]; });
    double sum = 0;
    for (const int n : order) {
        if (sum >= cl) return false;
        if (n == n0) return true;
        sum += prob[n];
    }
    return false;
}

class Belt {
public:
    Belt(const Case& c, double cl, int parts) : c_(c), cl_(cl), parts_(parts) {}

    double q(int n, double mu) const { return brute_nuisance::q(n, mu, c_, parts_); }

    // max over mu of q(n | mu): a scan, then golden sections about its best.
    double best(int n) const {
        if (c_.hill) return poisson(n, std::max<double>(n, c_.b));
        const auto found = best_.find(n);
        if (found != best_.end()) return found->second;
        const double top = 3 * (n + 5) / c_.eff, step = top / 300;
        double best_mu = 0, best_q = q(n, 0);
        for (double mu = step; mu <= top; mu += step)
            if (const double v = q(n, mu); v > best_q) best_q = v, best_mu = mu;
        double lo = std::max(0.0, best_mu - step), hi = best_mu + step;
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 80; ++i) {
            const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
            (q(n, a) < q(n, b) ? lo : hi) = (q(n, a) < q(n, b) ? a : b);
        }
        const double v = std::max(best_q, q(n, 0.5 * (lo + hi)));
        best_.emplace(n, v);
        return v;
    }

    bool member(int n0, double mu) const {
        const int last = static_cast<int>(c_.eff * mu + c_.b + 12 * std::sqrt(c_.eff * mu + c_.b + 1) +
                                          6 * (c_.eff_sigma * mu + c_.b_sigma) + 30);
        std::vector<double> prob(last + 1), ratio(last + 1);
        for (int n = 0; n <= last; ++n) {
            prob[n] = q(n, mu);
            ratio[n] = prob[n] / best(n);
        }
        return in_sorted_set(n0, cl_, prob, ratio);
    }

    // The stretches of mu in [0, top] whose sets hold n0, membership read
    // every `step` and each change bisected to 1e-11.
    std::vector<std::pair<double, double>> stretches(int n0, double top, double step) const {
        std::vector<std::pair<double, double>> found;
        double previous = 0;
        bool was = member(n0, 0);
        if (was) found.push_back({0, top});
        for (double mu = step; mu <= top; mu += step) {
            const bool is = member(n0, mu);
            if (is != was) {
                double in = is ? mu : previous, out = is ? previous : mu;
                while (std::fabs(in - out) > 1e-11 * std::max(1.0, in)) {
                    const double mid = 0.5 * (in + out);
                    (member(n0, mid) ? in : out) = mid;
                }
                if (is) found.push_back({in, top});
                else found.back().second = in;
            }
            was = is;
            previous = mu;
        }
        return found;
    }

private:
    Case c_;
    double cl_;
    int parts_;
    mutable std::map<int, double> best_;
};

}  // namespace brute_nuisance
