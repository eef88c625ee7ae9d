#pragma once

// A deliberately plain Feldman-Cousins construction for several channels
// whose backgrounds, yields and a shared yield factor are uncertain,
// sharing nothing with the model but the definitions: each channel's
// probability integrated by Simpson's rule over its one uncertain
// quantity, the shared factor by Simpson's rule too; every cell of a box
// (none pruned); each cell's best mean by a scan and a golden-section
// search; the cells above n0 summed on a fine grid of mu, and every change
// of membership bisected. Slow, simple and independent.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace brute_uncertain {

struct Channel {
    std::int64_t n;
    double b, w, b_sigma, w_sigma;  // at most one sigma above 0
};

struct Model {
    std::vector<Channel> ch;
    bool lognormal = false;
    double shared = 0;
};

inline double poisson(std::int64_t k, double s) {
    if (s <= 0) return k == 0 ? 1.0 : 0.0;
    return std::exp(static_cast<double>(k) * std::log(s) - s - std::lgamma(static_cast<double>(k) + 1));
}

// Simpson's rule for E[g(X)], X of mean m and sd s, a Gaussian truncated
// at 0 (renormalised by the same rule) or a log-normal with that mean and
// sd (integrated over its normal variable).
inline double expectation(const std::function<double(double)>& g, double m, double s, bool lognormal,
                          int intervals = 240) {
    double sum = 0, mass = 0;
    if (lognormal) {
        const double v = std::log(1 + (s / m) * (s / m)), sd = std::sqrt(v), mean = std::log(m) - 0.5 * v;
        const double lo = -9, hi = 9, h = (hi - lo) / intervals;
        for (int k = 0; k <= intervals; ++k) {
            const double z = lo + k * h;
            const double weight = (k == 0 || k == intervals) ? 1 : (k % 2 ? 4 : 2);
            const double density = std::exp(-0.5 * z * z);
            sum += weight * density * g(std::exp(mean + sd * z));
            mass += weight * density;
        }
        return sum / mass;
    }
    const double lo = std::max(0.0, m - 9 * s), hi = m + 9 * s, h = (hi - lo) / intervals;
    for (int k = 0; k <= intervals; ++k) {
        const double x = lo + k * h;
        const double weight = (k == 0 || k == intervals) ? 1 : (k % 2 ? 4 : 2);
        const double density = std::exp(-0.5 * ((x - m) / s) * ((x - m) / s));
        sum += weight * density * g(x);
        mass += weight * density;
    }
    return sum / mass;
}

// q_i(k | signal mean mu f)
inline double channel_term(const Channel& c, bool lognormal, std::int64_t k, double mu) {
    if (c.b_sigma > 0)
        return expectation([&](double b) { return poisson(k, c.w * mu + b); }, c.b, c.b_sigma, lognormal);
    if (c.w_sigma > 0)
        return expectation([&](double w) { return poisson(k, w * mu + c.b); }, c.w, c.w_sigma, lognormal);
    return poisson(k, c.w * mu + c.b);
}

inline double probability(const Model& m, const std::vector<std::int64_t>& n, double mu) {
    const auto product = [&](double f) {
        double p = 1;
        for (std::size_t i = 0; i < n.size(); ++i) p *= channel_term(m.ch[i], m.lognormal, n[i], f * mu);
        return p;
    };
    if (m.shared == 0 || mu == 0) return product(1.0);
    return expectation(product, 1.0, m.shared, m.lognormal, 200);
}

// The largest ln P over mu >= 0: a scan of [0, top], then a golden-section
// search between the best point's neighbours.
inline double log_best(const Model& m, const std::vector<std::int64_t>& n, double top) {
    const auto f = [&](double mu) { return std::log(probability(m, n, mu)); };
    constexpr int points = 40;
    int best = 0;
    double best_value = f(0);
    for (int k = 1; k <= points; ++k) {
        const double v = f(top * k / points);
        if (v > best_value) {
            best_value = v;
            best = k;
        }
    }
    double a = top * std::max(0, best - 1) / points, b = top * std::min(points + 4, best + 1) / points;
    const double r = 0.5 * (std::sqrt(5.0) - 1);
    double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 45; ++i) {
        if (f1 < f2) {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + r * (b - a);
            f2 = f(x2);
        } else {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - r * (b - a);
            f1 = f(x1);
        }
    }
    return std::max({best_value, f1, f2});
}

class Construction {
public:
    // Every count vector with each count up to `top_count`; best means
    // sought over [0, top_mu].
    Construction(Model m, double cl, std::int64_t top_count, double top_mu)
        : m_(std::move(m)), cl_(cl), top_count_(top_count) {
        std::vector<std::int64_t> n(m_.ch.size(), 0);
        for (;;) {
            cells_.push_back(n);
            best_.push_back(log_best(m_, n, top_mu));
            std::size_t i = 0;
            while (i < n.size() && n[i] == top_count) n[i++] = 0;
            if (i == n.size()) break;
            ++n[i];
        }
        for (const auto& c : m_.ch) n0_.push_back(c.n);
        n0_best_ = log_best(m_, n0_, top_mu);
    }

    // Each channel's terms at every count of the box, once per mu (and
    // per point of the shared factor's rule), the cells' products summed.
    bool member(double mu) const {
        const double r0 = std::log(probability(m_, n0_, mu)) - n0_best_;
        const std::size_t channels = m_.ch.size();
        const std::int64_t width = top_count_ + 1;
        std::vector<double> p(cells_.size(), 0.0);
        const auto add = [&](double f, double weight) {
            std::vector<std::vector<double>> t(channels, std::vector<double>(width));
            for (std::size_t i = 0; i < channels; ++i)
                for (std::int64_t k = 0; k < width; ++k) t[i][k] = channel_term(m_.ch[i], m_.lognormal, k, f * mu);
            for (std::size_t c = 0; c < cells_.size(); ++c) {
                double product = weight;
                for (std::size_t i = 0; i < channels; ++i) product *= t[i][cells_[c][i]];
                p[c] += product;
            }
            return 0.0;
        };
        if (m_.shared == 0 || mu == 0) {
            add(1.0, 1.0);
        } else {
            // the shared factor's own rule, as in expectation(), its weights
            // gathered by running it on a marker
            std::vector<std::pair<double, double>> points;
            expectation([&](double f) { points.push_back({f, 0}); return 0.0; }, 1.0, m_.shared, m_.lognormal, 200);
            double mass = 0;
            std::vector<double> weights;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const double weight = (k == 0 || k + 1 == points.size()) ? 1 : (k % 2 ? 4 : 2);
                const double z = m_.lognormal ? -9 + 18.0 * k / (points.size() - 1) : (points[k].first - 1) / m_.shared;
                weights.push_back(weight * std::exp(-0.5 * z * z));
                mass += weights.back();
            }
            for (std::size_t k = 0; k < points.size(); ++k) add(points[k].first, weights[k] / mass);
        }
        double above = 0;
        for (std::size_t c = 0; c < cells_.size(); ++c) {
            if (cells_[c] == n0_) continue;
            if (std::log(p[c]) - best_[c] > r0 + 1e-9) above += p[c];
        }
        return above < cl_;
    }

    // The stretches of [0, top] that accept n0, membership sampled every
    // `step` and each change bisected to 1e-12.
    std::vector<std::pair<double, double>> stretches(double top, double step) const {
        std::vector<std::pair<double, double>> found;
        bool in = member(0);
        double from = 0;
        for (double mu = step; mu <= top; mu += step) {
            const bool now = member(mu);
            if (now == in) continue;
            double lo = mu - step, hi = mu;
            while (hi - lo > 1e-12 * std::max(1.0, hi)) {
                const double mid = 0.5 * (lo + hi);
                (member(mid) == in ? lo : hi) = mid;
            }
            if (in) found.push_back({from, 0.5 * (lo + hi)});
            from = 0.5 * (lo + hi);
            in = now;
        }
        if (in) found.push_back({from, top});
        return found;
    }

private:
    Model m_;
    double cl_;
    std::int64_t top_count_;
    std::vector<std::vector<std::int64_t>> cells_;
    std::vector<double> best_;
    std::vector<std::int64_t> n0_;
    double n0_best_ = 0;
};

}  // namespace brute_uncertain
