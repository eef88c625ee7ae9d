#include "model/nuisance/lognormal_share.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

// In z the integrand is e^g with
//   g(z) = k (u + s z) - e^(u + s z) - ln k! - z^2 / 2 - ln sqrt(2 pi),
// strictly concave (g'' = -s^2 e^(u + s z) - 1): one top z0, found by a
// safeguarded Newton's method, and a width there, w = 1 / sqrt(-g''(z0)).
// The trapezoid rule on the whole line converges exponentially for such an
// entire integrand: for a Gaussian of sd w its error at step w is
// 2 e^(-2 pi^2) (5e-9) and at step w / 2 e^(-8 pi^2). So the rule is taken
// at step w from z0 out to where g is 46 below its top (past which a
// concave g only falls), then again with the nodes halfway between; where
// the two agree to 1e-7 the finer is within about the square of that.
// Where they do not, the step is halved again. The nodes are placed about
// the integrand's own top and width, so that a share far in the tail of
// the pdf (a large k beside a small mean) keeps its relative digits.

namespace fc::nuisance {

namespace {

constexpr double log_sqrt_2pi = 0.91893853320467274178;
constexpr double negligible_log = 46;
constexpr double agreement = 1e-7;
constexpr int most_halvings = 8;
// nodes on one side of a sweep; a concave g with g'' <= -1 falls by 46
// within 10 of its top, so only a step far below the width reaches this
constexpr long most_nodes = 1'000'000;
// A block of counts is halved until its nodes are this few (a multiply a
// node and count); a single count needing more than the most is left to
// its own rule.
constexpr double most_block_nodes = 256;
constexpr double most_shared_nodes = 4000;

// The root of g'(z) = s (k - e^(u + s z)) - z, decreasing in z. Above it
// lies s k, and, where the root is positive, e^(u + s z) < k there, so
// (ln k - u) / s too. Newton's steps where e^(u + s z) is huge move by
// only 1 / s: while the bracket is wide every other step halves it.
double top_of(double k, double u, double s) {
    const auto slope = [&](double z) { return s * (k - std::exp(u + s * z)) - z; };
    double hi = std::min(s * k, std::max(0.0, (std::log(std::max(k, 1.0)) - u) / s));
    double lo = hi - 1;
    for (double d = 1; slope(lo) <= 0; d *= 2) lo = hi - d;
    double z = slope(hi) == 0 ? hi : 0.5 * (lo + hi);
    for (int i = 0; i < 200 && hi - lo > 1e-13 * (1 + std::fabs(z)); ++i) {
        const double l = std::exp(u + s * z);
        const double f = s * (k - l) - z;
        if (f > 0)
            lo = z;
        else if (f < 0)
            hi = z;
        else
            return z;
        const double newton = f / (s * s * l + 1);
        // only the nodes' centre: it need not be exact (and a step this
        // small may land on an end of the bracket)
        if (std::fabs(newton) <= 1e-12 * (1 + std::fabs(z))) return z + newton;
        const double next = z + newton;
        const bool wide = i % 2 == 1 && hi - lo > 1;
        z = !wide && next > lo && next < hi && std::isfinite(next) ? next : 0.5 * (lo + hi);
    }
    return z;
}

std::optional<double> compute(Count n, double u, double s) {
    const double k = static_cast<double>(n);
    const double z0 = top_of(k, u, s);
    const double l0 = std::exp(u + s * z0);
    const double g0 = log_poisson(n, l0) - 0.5 * z0 * z0 - log_sqrt_2pi;
    if (!std::isfinite(g0)) return g0 == -std::numeric_limits<double>::infinity() ? std::optional(g0) : std::nullopt;
    // g(z0 + d) - g(z0), each part written from z0 so nothing large cancels
    const auto rise = [&](double d) { return k * s * d - l0 * std::expm1(s * d) - d * (z0 + 0.5 * d); };
    // the sum of e^rise over nodes (j + offset) step, j in Z
    bool too_many = false;
    const auto sweep = [&](double step, double offset) {
        double sum = 0;
        for (long j = 0;; ++j) {
            const double r = rise((static_cast<double>(j) + offset) * step);
            if (r < -negligible_log) break;
            if (j > most_nodes) {
                too_many = true;
                break;
            }
            sum += std::exp(r);
        }
        for (long j = -1;; --j) {
            const double r = rise((static_cast<double>(j) + offset) * step);
            if (r < -negligible_log) break;
            if (-j > most_nodes) {
                too_many = true;
                break;
            }
            sum += std::exp(r);
        }
        return sum;
    };
    double step = 1 / std::sqrt(1 + s * s * l0);
    double sum = sweep(step, 0);
    double coarse = step * sum;
    for (int i = 0; i < most_halvings; ++i) {
        sum += sweep(step, 0.5);
        step *= 0.5;
        const double fine = step * sum;
        if (too_many || !(fine > 0)) return std::nullopt;
        if (std::fabs(fine - coarse) <= agreement * fine) return g0 + std::log(fine);
        coarse = fine;
    }
    return std::nullopt;
}

// The counts first..last on one set of nodes z = lo + j h, each node's
// probabilities by the recurrence P(k | l) = P(k - 1 | l) l / k in k: one
// exponential a node, not one per node and count. g_k'' <= -1 everywhere,
// and g_k'' <= -(1 + s^2 l) right of its top, where l rises; the tops
// z0_k rise with k. So from z0_first less its reach (below) to z0_last
// plus it every g_k falls 46 below its top at both ends, and a step of half the
// narrowest width, w_last, is the rule above or finer for each. Each k is
// checked as there, against the even nodes alone; those that fail (or
// whose terms leave the double range) are left NaN, for the rule about
// their own top.
struct Block {
    double lo, hi, h;
    double nodes() const { return hi > lo && h > 0 ? std::ceil((hi - lo) / h) + 1 : INFINITY; }
};

// How far from its top g falls by 46: -g'' at z0 + t is s^2 l0 e^(s t) + 1,
// so at z0 + d (d > 0 right, < 0 left) g lies l0 (e^(s d) - 1 - s d) +
// d^2 / 2 below its top, which grows with |d| and with l0. By d^2 / 2
// alone the fall is past 46 within 9.6.
double reach(double l0, double s, double side) {
    const auto fall = [&](double d) { return l0 * (std::expm1(side * s * d) - side * s * d) + 0.5 * d * d; };
    // to 9.6 / 2^10: the upper end of the bracket, never short
    double lo = 0, hi = std::sqrt(2 * negligible_log);
    for (int i = 0; i < 10; ++i) {
        const double mid = 0.5 * (lo + hi);
        (fall(mid) < negligible_log ? lo : hi) = mid;
    }
    return hi;
}

// The lowest count's top has the largest reach on either side (a larger
// l0 falls faster), and every top lies between the lowest's and the
// highest's.
Block block_of(Count first, Count last, double u, double s) {
    const double z_low = top_of(static_cast<double>(first), u, s), z_high = top_of(static_cast<double>(last), u, s);
    const double l_low = std::exp(u + s * z_low);
    const double w_high = 1 / std::sqrt(1 + s * s * std::exp(u + s * z_high));
    return {z_low - reach(l_low, s, -1), z_high + reach(l_low, s, 1), 0.5 * w_high};
}

// x86-64's baseline has 2-wide vectors; AVX2 doubles that where the
// processor has it. Without fused multiply-adds (-ffp-contract=off) both
// round every operation alike: the same digits on every machine.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void on_shared_nodes(Count first, Count last, const Block& block, double u, double s, std::vector<double>& logs) {
    const auto count = static_cast<std::size_t>(block.nodes());
    const double h = block.h;
    // term[j] = P(k | l_j) phi(z_j) for the k at hand; ln of it at k = first
    std::vector<double> term(count), lambda(count), log_lambda(count), log_first(count);
    std::vector<std::size_t> lost;  // nodes whose first term leaves the double range
    const double k_first = static_cast<double>(first);
    const double log_factorial_first = std::lgamma(k_first + 1);
    for (std::size_t j = 0; j < count; ++j) {
        const double z = block.lo + static_cast<double>(j) * h;
        log_lambda[j] = u + s * z;
        lambda[j] = std::exp(log_lambda[j]);
        // from half the deviance: k ln l, l and ln k! run to thousands
        log_first[j] = log_poisson(first, lambda[j]) - 0.5 * z * z - log_sqrt_2pi;
        if (log_first[j] < -700) {
            lost.push_back(j);
            term[j] = 0;
        } else {
            term[j] = std::exp(log_first[j]);
        }
    }
    // Each count's terms over the nodes rise to one top and fall (e^g, g
    // concave; the nodes lost lie in the tails), and the top moves right
    // as k grows: it is followed, not sought over every node.
    auto peak = static_cast<std::size_t>(std::max_element(term.begin(), term.end()) - term.begin());
    for (Count k = first; k <= last; ++k) {
        const double kd = static_cast<double>(k);
        if (k > first) {
            const double inverse = 1 / kd;
            for (std::size_t j = 0; j < count; ++j) term[j] *= lambda[j] * inverse;
            while (peak + 1 < count && term[peak + 1] >= term[peak]) ++peak;
            while (peak > 0 && term[peak - 1] > term[peak]) --peak;
        }
        // four sums side by side: each node's term is one addition, and a
        // single chain of them would wait on every addition before
        double e0 = 0, e1 = 0, o0 = 0, o1 = 0;
        std::size_t j = 0;
        for (; j + 3 < count; j += 4) {
            e0 += term[j];
            o0 += term[j + 1];
            e1 += term[j + 2];
            o1 += term[j + 3];
        }
        for (; j < count; ++j) (j % 2 == 0 ? e0 : o0) += term[j];
        const double even = e0 + e1, all = even + (o0 + o1);
        const double fine = h * all, coarse = 2 * h * even;
        if (!(std::fabs(fine - coarse) <= agreement * fine)) continue;
        // terms far below 1e-280 have lost their digits to underflow
        const double largest = term[peak];
        if (!(largest >= 1e-280)) continue;
        if (!lost.empty()) {
            const double floor = std::log(largest) - negligible_log + std::lgamma(kd + 1) - log_factorial_first;
            if (std::any_of(lost.begin(), lost.end(),
                            [&](std::size_t j) { return log_first[j] + (kd - k_first) * log_lambda[j] > floor; }))
                continue;
        }
        logs[static_cast<std::size_t>(k)] = std::log(fine);
    }
}

// Every k = 0..top, in blocks of counts each on its own nodes, a block no
// longer than keeps its nodes few.
std::vector<double> on_shared_nodes(Count top, double u, double s) {
    std::vector<double> logs(static_cast<std::size_t>(top) + 1, std::numeric_limits<double>::quiet_NaN());
    for (Count first = 0; first <= top;) {
        Count last = top;
        Block block = block_of(first, last, u, s);
        while (!(block.nodes() <= most_block_nodes) && last > first) {
            last = first + (last - first) / 2;
            block = block_of(first, last, u, s);
        }
        if (block.nodes() <= most_shared_nodes) on_shared_nodes(first, last, block, u, s, logs);
        first = last + 1;
    }
    return logs;
}

// The terms of the last few (u, s, top) made, NaN where no rule could show
// their digits; counts whose block could not have them are tried alone
// only when asked for, up to `tried`. The least recently used is replaced.
// Kept by top too: a count's blocks, and so its last digits, depend on the
// top they were made for, and an answer must not depend on what the
// thread computed before it.
struct Kept {
    double u = std::numeric_limits<double>::quiet_NaN(), s = 0;
    Count top = -1;
    std::vector<double> logs;
    std::size_t tried = 0;
    unsigned long used = 0;

    void try_alone(Count top) {
        for (; tried <= static_cast<std::size_t>(top); ++tried) {
            if (!std::isnan(logs[tried])) continue;
            const auto v = compute(static_cast<Count>(tried), u, s);
            logs[tried] = v ? *v : std::numeric_limits<double>::quiet_NaN();
        }
    }
};

constexpr std::size_t kept_terms = 4;

}  // namespace

std::optional<double> log_lognormal_share(Count k, double u, double s) { return compute(k, u, s); }

std::vector<double> log_lognormal_shares(Count top, double u, double s) {
    thread_local std::array<Kept, kept_terms> kept;
    thread_local unsigned long clock = 0;
    Kept* slot = nullptr;
    for (Kept& entry : kept)
        if (entry.u == u && entry.s == s && entry.top == top) slot = &entry;
    if (!slot) {
        slot = &*std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
        *slot = Kept{u, s, top, on_shared_nodes(top, u, s), 0, 0};
    }
    slot->used = ++clock;
    slot->try_alone(top);
    return {slot->logs.begin(), slot->logs.begin() + top + 1};
}

}  // namespace fc::nuisance
