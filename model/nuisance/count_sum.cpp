#include "model/nuisance/count_sum.hpp"

#include "model/nuisance/share.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// Each share's probabilities are log-concave in k (a Poisson mixed over a
// log-concave law), so past their top the rest of a tail is at most the
// last term times r / (1 - r), r the last ratio: the tails stop there.

namespace fc::nuisance {

namespace {

// Past this count the sum's n logarithms cost more than the quadrature.
constexpr Count largest_count_summed = 400;

// A tail stops where the rest is below this part of it; and no share is
// followed past this many terms.
constexpr double negligible_rest = 1e-18;
constexpr Count longest_share = 100'000;

using Logs = std::vector<double>;

// ln E[P(k | X)] for k = 0..n; empty where not taken.
Logs share_logs(const Term& term, Count n) {
    Share share(term, n);
    Logs logs(static_cast<std::size_t>(n) + 1);
    for (double& l : logs)
        if (!share.next(&l)) return {};
    return logs;
}

// ln of sum over k of e^(a_k + g_(n-k)).
double log_convolution(const Logs& a, const Logs& g, Count n) {
    double top = -std::numeric_limits<double>::infinity();
    for (Count k = 0; k <= n; ++k)
        top = std::max(top, a[static_cast<std::size_t>(k)] + g[static_cast<std::size_t>(n - k)]);
    if (!std::isfinite(top)) return top;
    double sum = 0;
    for (Count k = 0; k <= n; ++k)
        sum += std::exp(a[static_cast<std::size_t>(k)] + g[static_cast<std::size_t>(n - k)] - top);
    return top + std::log(sum);
}

// One share's probabilities p_k for k = 0..n, and, when asked, on through
// its tail until the rest is negligible. Below each prefix[k] = p_0 + ... +
// p_k, and suffix[k] = p_k + ... to the end.
struct ShareTable {
    std::vector<double> p, prefix, suffix;
    bool taken = true;

    ShareTable(const Term& term, Count n, bool with_tail) {
        Share share(term, n);
        double log_p = 0, tail = 0;
        for (Count k = 0;; ++k) {
            if (k > longest_share || !share.next(&log_p)) {
                taken = false;
                return;
            }
            const double v = std::exp(log_p);
            p.push_back(v);
            if (k < n) continue;
            if (!with_tail && k == n) break;
            tail += v;
            const double r = k > 0 && p[p.size() - 2] > 0 ? v / p[p.size() - 2] : 1.0;
            if (v == 0 || (k > n && r < 1 && v * r / (1 - r) <= negligible_rest * tail)) break;
        }
        prefix.resize(p.size());
        suffix.resize(p.size() + 1, 0.0);
        double sum = 0;
        for (std::size_t k = 0; k < p.size(); ++k) prefix[k] = sum += p[k];
        for (std::size_t k = p.size(); k-- > 0;) suffix[k] = suffix[k + 1] + p[k];
    }

    // p_lo + ... + p_hi, from the side that keeps its digits
    double between(Count lo, Count hi) const {
        if (hi < lo) return 0.0;
        const auto l = static_cast<std::size_t>(lo), h = static_cast<std::size_t>(hi);
        if (hi - lo < 16) {
            double sum = 0;
            for (std::size_t k = l; k <= h; ++k) sum += p[k];
            return sum;
        }
        if (prefix[h] <= suffix[l]) return prefix[h] - (l > 0 ? prefix[l - 1] : 0.0);
        return suffix[l] - suffix[h + 1];
    }
};

// The background's shares do not depend on mu, and a search over mu asks
// for the same ones at every mu it tries: the last few made are kept per
// thread, by everything that makes them, so a kept one is the very table
// making it again would give.
template <class Value>
class Kept {
public:
    template <class Make>
    std::shared_ptr<const Value> get(const Term& t, Count n, bool with_tail, const Make& make) {
        const Key key{t.spread, t.value, t.m, t.s, t.lognormal, t.log_scale, n, with_tail};
        for (Entry& e : entries_)
            if (e.value && e.key == key) {
                e.used = ++clock_;
                return e.value;
            }
        Entry& oldest = *std::min_element(entries_.begin(), entries_.end(),
                                          [](const Entry& a, const Entry& b) { return a.used < b.used; });
        oldest = {key, std::make_shared<const Value>(make()), ++clock_};
        return oldest.value;
    }

private:
    using Key = std::tuple<bool, double, double, double, bool, double, Count, bool>;
    struct Entry {
        Key key;
        std::shared_ptr<const Value> value;
        unsigned long used = 0;
    };
    std::array<Entry, 8> entries_{};
    unsigned long clock_ = 0;
};

Term background_term(const Nuisance& nuisance) { return term_of({nuisance.b, nuisance.b_sigma, nuisance.pdf}, 1.0); }

struct Shares {
    ShareTable signal;
    std::shared_ptr<const ShareTable> background;
    bool taken() const { return signal.taken && background->taken; }
};

Shares shares(Count n, double mu, const Nuisance& nuisance, bool with_tail) {
    thread_local Kept<ShareTable> kept;
    const Term b = background_term(nuisance);
    return {ShareTable(term_of({nuisance.eff, nuisance.eff_sigma, nuisance.pdf}, mu), n, with_tail),
            kept.get(b, n, with_tail, [&] { return ShareTable(b, n, with_tail); })};
}

// A log-normal share has no tail bound (its pdf's is heavier than any
// exponential, so the probabilities are not log-concave): its upper tail
// is taken as 1 less the rest, which keeps 1e-12 of a level's smaller side
// only down to this.
constexpr double smallest_lognormal_side = 1e-3;

bool summed(Count largest, const Nuisance& nuisance, const Level* level) {
    // a sideband's background has sums of its own (sideband.hpp)
    if (has_sideband(nuisance)) return false;
    if (nuisance.pdf == NuisancePdf::lognormal)
        return largest <= largest_lognormal_count_summed &&
               (!level || std::min(level->cl, level->alpha) >= smallest_lognormal_side);
    if (largest > largest_count_summed) return false;
    // the probabilities are summed from doubles that underflow below 1e-308
    return !level || std::min(level->cl, level->alpha) > 1e-200;
}

// P(lo <= N <= hi): the pairs of shares k + j in that range.
double count_between(Count lo, Count hi, const Shares& s) {
    double sum = 0;
    for (Count k = 0; k <= hi; ++k)
        sum += s.signal.p[static_cast<std::size_t>(k)] * s.background->between(std::max<Count>(0, lo - k), hi - k);
    return sum;
}

// P(N >= c), the shares having their tails.
double count_at_least(Count c, const Shares& s) {
    const auto& a = s.signal;
    const auto& g = *s.background;
    double sum = a.suffix[std::min(static_cast<std::size_t>(c), a.p.size())];
    for (Count k = 0; k < c && static_cast<std::size_t>(k) < a.p.size(); ++k)
        sum += a.p[static_cast<std::size_t>(k)] * g.suffix[std::min(static_cast<std::size_t>(c - k), g.p.size())];
    return sum;
}

// Both shares' logs for k = 0..top, or nothing where either is not taken.
std::optional<std::pair<Logs, Logs>> both_share_logs(Count top, double mu, const Nuisance& nuisance) {
    if (!summed(top, nuisance, nullptr)) return std::nullopt;
    Logs signal = share_logs(term_of({nuisance.eff, nuisance.eff_sigma, nuisance.pdf}, mu), top);
    if (signal.empty()) return std::nullopt;
    thread_local Kept<Logs> kept;
    const Term b = background_term(nuisance);
    const auto background = kept.get(b, top, false, [&] { return share_logs(b, top); });
    if (background->empty()) return std::nullopt;
    return std::pair{std::move(signal), *background};
}

}  // namespace

std::optional<double> log_probability_by_sum(Count n, double mu, const Nuisance& nuisance) {
    const auto logs = both_share_logs(n, mu, nuisance);
    if (!logs) return std::nullopt;
    return log_convolution(logs->first, logs->second, n);
}

// One pair of shares' logs serves both counts.
std::optional<std::pair<double, double>> log_probabilities_by_sum(Count n, Count m, double mu,
                                                                  const Nuisance& nuisance) {
    const auto logs = both_share_logs(std::max(n, m), mu, nuisance);
    if (!logs) return std::nullopt;
    return std::pair{log_convolution(logs->first, logs->second, n), log_convolution(logs->first, logs->second, m)};
}

std::optional<std::vector<double>> log_probability_run_by_sum(Count low, Count high, double mu,
                                                              const Nuisance& nuisance) {
    const auto logs = both_share_logs(high, mu, nuisance);
    if (!logs) return std::nullopt;
    std::vector<double> each;
    for (Count n = low; n <= high; ++n) each.push_back(log_convolution(logs->first, logs->second, n));
    return each;
}

std::optional<double> count_at_most_by_sum(Count k, double mu, const Nuisance& nuisance) {
    if (!summed(k, nuisance, nullptr)) return std::nullopt;
    const Shares s = shares(k, mu, nuisance, false);
    if (!s.taken()) return std::nullopt;
    return std::min(1.0, count_between(0, k, s));
}

std::optional<double> membership_margin_by_sum(Count a, Count c, double mu, const Nuisance& nuisance,
                                               const Level& level) {
    if (!summed(c, nuisance, &level)) return std::nullopt;
    if (level.cl < 0.5) {
        const Shares s = shares(c, mu, nuisance, false);
        if (!s.taken()) return std::nullopt;
        return level.cl - count_between(a + 1, c - 1, s);
    }
    const Shares below = shares(c, mu, nuisance, false);
    if (!below.taken()) return std::nullopt;
    const double at_most_a = count_between(0, a, below);
    const double under_c = count_between(0, c - 1, below);
    if (under_c <= 0.5 || nuisance.pdf == NuisancePdf::lognormal) return at_most_a + (1 - under_c) - level.alpha;
    const Shares tails = shares(c, mu, nuisance, true);
    if (!tails.taken()) return std::nullopt;
    return at_most_a + count_at_least(c, tails) - level.alpha;
}

}  // namespace fc::nuisance
