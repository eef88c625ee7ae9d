#pragma once

// A deliberately plain Feldman-Cousins construction for several channels
// sharing one signal, sharing nothing with the model but the definitions:
// every cell of a generous box of counts (none pruned), each cell's best
// mean by bisecting its score, the cells above n0 summed at each mu of a
// fine grid, and every change of membership between grid points bisected.
// Slow, simple and independent: the yardstick.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brute_combine {

struct Channel {
    std::int64_t n;
    double b, w;
};

inline double log_poisson(double n, double s) {
    if (s == 0) return n == 0 ? 0.0 : -INFINITY;
    return n * std::log(s) - s - std::lgamma(n + 1);
}

inline double log_likelihood(const std::vector<std::int64_t>& n, const std::vector<Channel>& ch, double mu) {
    double sum = 0;
    for (std::size_t i = 0; i < n.size(); ++i) sum += log_poisson(static_cast<double>(n[i]), ch[i].w * mu + ch[i].b);
    return sum;
}

// The score's root by bisection, or 0 where the score at 0 is not positive.
inline double best_mean(const std::vector<std::int64_t>& n, const std::vector<Channel>& ch) {
    const auto score = [&](double mu) {
        double s = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            s -= ch[i].w;
            if (n[i] > 0) s += static_cast<double>(n[i]) * ch[i].w / (ch[i].w * mu + ch[i].b);
        }
        return s;
    };
    if (!(score(0) > 0)) return 0.0;
    double lo = 0, hi = 1;
    while (score(hi) > 0) hi *= 2;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (score(mid) > 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Cell {
    std::vector<std::int64_t> n;
    double log_best;  // ln P(n | best mean)
};

// Every count vector with each count up to `top`.
inline std::vector<Cell> box(const std::vector<Channel>& ch, std::int64_t top) {
    std::vector<Cell> cells;
    std::vector<std::int64_t> n(ch.size(), 0);
    for (;;) {
        cells.push_back({n, log_likelihood(n, ch, best_mean(n, ch))});
        std::size_t i = 0;
        while (i < n.size() && n[i] == top) n[i++] = 0;
        if (i == n.size()) break;
        ++n[i];
    }
    return cells;
}

class Construction {
public:
    Construction(std::vector<Channel> ch, double cl, std::int64_t top) : ch_(std::move(ch)), cl_(cl), cells_(box(ch_, top)) {
        std::vector<std::int64_t> n0;
        for (const auto& c : ch_) n0.push_back(c.n);
        n0_ = {n0, log_likelihood(n0, ch_, best_mean(n0, ch_))};
    }

    // Whether n0 is in the acceptance set of mu: the cells of larger ln R
    // (by more than rounding, here a few ulps of ln R) hold less than cl.
    bool member(double mu) const {
        const double r0 = log_likelihood(n0_.n, ch_, mu) - n0_.log_best;
        double above = 0;
        for (const auto& cell : cells_) {
            const double l = log_likelihood(cell.n, ch_, mu);
            if (l - cell.log_best > r0 + 1e-11) above += std::exp(l);
        }
        return above < cl_;
    }

    // The stretches of mu in [0, top] that accept n0, membership sampled
    // every `step` and each change bisected to 1e-13.
    std::vector<std::pair<double, double>> stretches(double top, double step) const {
        std::vector<std::pair<double, double>> found;
        bool in = member(0);
        double from = 0;
        for (double mu = step; mu <= top; mu += step) {
            const bool now = member(mu);
            if (now == in) continue;
            double lo = mu - step, hi = mu;
            while (hi - lo > 1e-13 * std::max(1.0, hi)) {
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
    std::vector<Channel> ch_;
    double cl_;
    std::vector<Cell> cells_;
    Cell n0_;
};

}  // namespace brute_combine
