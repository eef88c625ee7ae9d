#include "model/combine/uncertain.hpp"

#include "model/combine/count_space.hpp"
#include "model/nuisance/count_sum.hpp"
#include "model/nuisance/law.hpp"
#include "model/nuisance/model.hpp"
#include "model/poisson/ratio.hpp"

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <vector>
#include <stdexcept>
#include <string>

namespace fc::combine {

namespace {

constexpr double minus_infinity = -std::numeric_limits<double>::infinity();

// Beyond |z| = 9 the normal density is below 1e-18 of its top: nothing
// there shows beside the nodes' own rounding.
constexpr double z_reach = 9;

// ln sum_j e^(t_j), exact where every t_j is -inf.
double log_sum_exp(const double* t, std::size_t count) {
    double top = minus_infinity;
    for (std::size_t j = 0; j < count; ++j) top = std::max(top, t[j]);
    if (top == minus_infinity) return top;
    double sum = 0;
    for (std::size_t j = 0; j < count; ++j) sum += std::exp(t[j] - top);
    return top + std::log(sum);
}

// The nodes and ln weights of Gauss-Hermite for the weight e^(-x^2),
// from the three-term recurrence of the orthonormal polynomials, each
// root by Newton's method from the usual asymptotic first guesses.
void hermite(int order, std::vector<double>& x, std::vector<double>& log_w) {
    const int n = order, half = (n + 1) / 2;
    x.assign(n, 0.0);
    log_w.assign(n, 0.0);
    const double pi_fourth_root = 0.7511255444649425;  // pi^(-1/4)
    double z = 0;
    for (int i = 0; i < half; ++i) {
        if (i == 0)
            z = std::sqrt(2.0 * n + 1) - 1.85575 * std::pow(2.0 * n + 1, -0.16667);
        else if (i == 1)
            z -= 1.14 * std::pow(static_cast<double>(n), 0.426) / z;
        else if (i == 2)
            z = 1.86 * z - 0.86 * x[0];
        else if (i == 3)
            z = 1.91 * z - 0.91 * x[1];
        else
            z = 2 * z - x[i - 2];
        double derivative = 1;
        for (int step = 0; step < 100; ++step) {
            double p1 = pi_fourth_root, p2 = 0;
            for (int j = 0; j < n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = z * std::sqrt(2.0 / (j + 1)) * p2 - std::sqrt(static_cast<double>(j) / (j + 1)) * p3;
            }
            derivative = std::sqrt(2.0 * n) * p2;
            const double previous = z;
            z = previous - p1 / derivative;
            if (std::fabs(z - previous) <= 1e-15 * std::max(1.0, std::fabs(z))) break;
        }
        x[i] = z;
        x[n - 1 - i] = -z;
        log_w[i] = log_w[n - 1 - i] = std::log(2.0) - 2 * std::log(std::fabs(derivative));
    }
}

std::string text(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.3g", v);
    return out;
}

}  // namespace

SharedNodes shared_nodes(const CombinedSpread& spread, int order) {
    SharedNodes nodes;
    const double sigma = spread.shared_sigma;
    if (sigma == 0) {
        nodes.f = {1.0};
        nodes.log_weight = {0.0};
        return nodes;
    }
    const double log_sqrt_2pi = 0.5 * std::log(2 * M_PI);
    if (spread.pdf == NuisancePdf::gauss && 1 / sigma < z_reach) {
        // the truncation within reach: panels of ten Legendre nodes over
        // [-1 / sigma, z_reach], the normal density renormalised on it
        using rule = boost::math::quadrature::gauss<double, 10>;
        const double lo = -1 / sigma, hi = z_reach;
        const int panels = std::max(1, order / 10);
        const double width = (hi - lo) / panels;
        const double log_mass = nuisance::log_upper_normal_tail(lo);
        const auto add = [&](double z, double weight) {
            nodes.f.push_back(1 + sigma * z);
            nodes.log_weight.push_back(std::log(weight * 0.5 * width) - 0.5 * z * z - log_sqrt_2pi - log_mass);
        };
        for (int p = 0; p < panels; ++p) {
            const double mid = lo + (p + 0.5) * width;
            const auto& a = rule::abscissa();
            const auto& w = rule::weights();
            for (std::size_t k = 0; k < a.size(); ++k) {
                if (a[k] == 0) {
                    add(mid, w[k]);
                    continue;
                }
                add(mid - 0.5 * width * a[k], w[k]);
                add(mid + 0.5 * width * a[k], w[k]);
            }
        }
        return nodes;
    }
    std::vector<double> x, log_w;
    hermite(order, x, log_w);
    const double log_sqrt_pi = 0.5 * std::log(M_PI);
    const nuisance::LogSpread log = nuisance::log_spread(1.0, sigma);
    for (std::size_t k = 0; k < x.size(); ++k) {
        const double z = std::sqrt(2.0) * x[k];
        const double f = spread.pdf == NuisancePdf::gauss ? 1 + sigma * z : std::exp(log.mean + log.sigma * z);
        // a node past the truncation carries a weight below e^-40
        if (!(f > 0)) continue;
        nodes.f.push_back(f);
        nodes.log_weight.push_back(log_w[k] - log_sqrt_pi);
    }
    return nodes;
}

UncertainModel::UncertainModel(const std::vector<Channel>& channels, const CombinedSpread& spread)
    : spread_(spread), nodes_(shared_nodes(spread, 16)) {
    for (const auto& c : channels) {
        w_.push_back(c.w);
        b_.push_back(c.b);
        // in signal counts, as the single count computes it: the yield 1,
        // its spread relative
        Nuisance unit{c.b, c.b_sigma, 1.0, c.w_sigma / c.w, spread.pdf};
        units_.push_back(unit);
        uncertain_.push_back(nuisance::uncertain(unit));
        n0_.push_back(c.n);
    }
}

double UncertainModel::log_term(std::size_t i, Count k, double mu_f) const {
    if (!uncertain_[i]) return nuisance::log_poisson(k, w_[i] * mu_f + b_[i]);
    return nuisance::log_probability(k, w_[i] * mu_f, units_[i]);
}

void UncertainModel::log_terms(std::size_t i, Count first, double mu_f, std::vector<double>& row) const {
    if (row.empty()) return;
    const Count last = first + static_cast<Count>(row.size()) - 1;
    if (uncertain_[i]) {
        // one pair of shares for the whole run, where the sums take it
        if (const auto run = nuisance::log_probability_run_by_sum(first, last, w_[i] * mu_f, units_[i])) {
            std::copy(run->begin(), run->end(), row.begin());
            return;
        }
    }
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = log_term(i, first + static_cast<Count>(k), mu_f);
}

double UncertainModel::mean_yield_bound() const {
    // A Gaussian of mean m > 0 and sd sigma truncated at 0 has the mean
    // m + sigma phi(m / sigma) / Phi(m / sigma) <= m + sigma sqrt(2 / pi);
    // a log-normal's is its m. The factor's mean is its nodes' own.
    const double most_lift = std::sqrt(2 / M_PI);
    double f = 0;
    for (std::size_t j = 0; j < nodes_.size(); ++j) f += std::exp(nodes_.log_weight[j]) * nodes_.f[j];
    double total = 0;
    for (std::size_t i = 0; i < size(); ++i) total += w_[i] * (1 + most_lift * units_[i].eff_sigma);
    // the quadratures' own rounding
    return total * f * (1 + 1e-6);
}

double UncertainModel::log_probability(const std::function<Count(std::size_t)>& n, double mu) const {
    const std::size_t nodes = mu == 0 ? 1 : nodes_.size();
    std::vector<double> t(nodes);
    for (std::size_t j = 0; j < nodes; ++j) {
        const double f = mu == 0 ? 1.0 : nodes_.f[j];
        double sum = mu == 0 ? 0.0 : nodes_.log_weight[j];
        for (std::size_t i = 0; i < size() && sum > minus_infinity; ++i) sum += log_term(i, n(i), f * mu);
        t[j] = sum;
    }
    return log_sum_exp(t.data(), nodes);
}

void UncertainModel::settle_nodes(const std::vector<std::vector<Count>>& vectors, const std::vector<double>& mus,
                                  const BetweenSteps& between) {
    if (spread_.shared_sigma == 0) return;
    for (int order = 16; order <= 256; order *= 2) {
        nodes_ = shared_nodes(spread_, 2 * order);
        std::vector<double> finer;
        for (const auto& v : vectors)
            for (const double mu : mus) {
                if (between) between();
                finer.push_back(log_probability([&](std::size_t i) { return v[i]; }, mu));
            }
        nodes_ = shared_nodes(spread_, order);
        bool settled = true;
        std::size_t at = 0;
        for (const auto& v : vectors) {
            for (const double mu : mus) {
                if (between) between();
                const double coarse = log_probability([&](std::size_t i) { return v[i]; }, mu);
                const double fine = finer[at++];
                if (!(coarse == fine || std::fabs(coarse - fine) <= 1e-12 * std::max(1.0, std::fabs(fine))))
                    settled = false;
            }
        }
        if (settled) return;
    }
    throw std::domain_error("the integral over the shared factor does not settle to 1e-12 with 256 nodes "
                            "(shared sigma " + text(spread_.shared_sigma) + ")");
}

void Tables::at(double mu, const BetweenSteps& between) {
    mu_ = mu;
    const auto& nodes = model_.nodes();
    const std::size_t count = mu == 0 ? 1 : nodes.size();
    values_.resize(count);
    for (std::size_t j = 0; j < count; ++j) {
        if (between) between();
        const double f = mu == 0 ? 1.0 : nodes.f[j];
        auto& per_channel = values_[j];
        per_channel.resize(model_.size());
        for (std::size_t i = 0; i < model_.size(); ++i) {
            auto& row = per_channel[i];
            row.resize(space_.width[i]);
            model_.log_terms(i, space_.first[i], f * mu, row);
        }
    }
    values_.resize(count);
    if (count == 1) return;
    top_.resize(model_.size());
    scaled_.resize(model_.size());
    top_value_.resize(model_.size());
    for (std::size_t i = 0; i < model_.size(); ++i) {
        const std::size_t width = space_.width[i];
        top_value_[i].assign(width, 0.0);
        top_[i].assign(width, -std::numeric_limits<double>::infinity());
        scaled_[i].assign(width * count, 0.0);
        for (std::size_t k = 0; k < width; ++k) {
            for (std::size_t j = 0; j < count; ++j) top_[i][k] = std::max(top_[i][k], values_[j][i][k]);
            if (!std::isfinite(top_[i][k])) continue;
            top_value_[i][k] = std::exp(top_[i][k]);
            for (std::size_t j = 0; j < count; ++j) scaled_[i][k * count + j] = std::exp(values_[j][i][k] - top_[i][k]);
        }
    }
    log_weight_top_ = *std::max_element(nodes.log_weight.begin(), nodes.log_weight.end());
    weight_top_value_ = std::exp(log_weight_top_);
    weight_.resize(count);
    for (std::size_t j = 0; j < count; ++j) weight_[j] = std::exp(nodes.log_weight[j] - log_weight_top_);
}

// Over the shared factor's nodes, sum_j omega_j prod_i q_i as plain
// numbers, each factor at most 1: a multiply a node and channel, where the
// sum of logarithms needs an exponential a node. Where that sum comes out
// too small to keep its digits (terms far below their tops at every node
// at once), the sum of logarithms.
namespace {

// sums[p] = sum_j prefix[p][j] row[j], for the box and for each cell's
// own node sum alike, so that the two agree to the digit: four running
// parts, node j in part j mod 4, added in pairs. x86-64's baseline has
// 2-wide vectors, AVX2 doubles that where the processor has it; without
// fused multiply-adds (-ffp-contract=off) both round every operation
// alike, the same digits on every machine.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void sums_by_last_row(const double* prefix, const double* row, std::size_t count, std::size_t nodes, double* sums) {
    for (std::size_t p = 0; p < count; ++p) {
        const double* from = prefix + p * nodes;
        double part[4] = {0, 0, 0, 0};
        std::size_t j = 0;
        for (; j + 4 <= nodes; j += 4)
            for (std::size_t l = 0; l < 4; ++l) part[l] += from[j + l] * row[j + l];
        for (; j < nodes; ++j) part[j % 4] += from[j] * row[j];
        sums[p] = (part[0] + part[1]) + (part[2] + part[3]);
    }
}

}  // namespace

double Tables::node_sum(std::size_t c) const {
    const std::size_t channels = model_.size();
    const std::size_t nodes = values_.size();
    constexpr std::size_t stack = 512;
    double t_stack[stack];
    std::vector<double> t_heap;
    double* t = t_stack;
    if (nodes > stack) {
        t_heap.resize(nodes);
        t = t_heap.data();
    }
    std::copy(weight_.begin(), weight_.end(), t);
    for (std::size_t i = 0; i + 1 < channels; ++i) {
        const double* row = scaled_[i].data() + space_.at[i][c] * nodes;
        for (std::size_t j = 0; j < nodes; ++j) t[j] *= row[j];
    }
    // the last channel's row and the sum in the box's order
    const std::size_t last = channels - 1;
    double sum = 0;
    sums_by_last_row(t, scaled_[last].data() + space_.at[last][c] * nodes, 1, nodes, &sum);
    return sum;
}

double Tables::log_probability(std::size_t c) const {
    const std::size_t channels = model_.size();
    const std::size_t nodes = values_.size();
    if (nodes == 1) {
        double sum = 0;
        for (std::size_t i = 0; i < channels; ++i) sum += values_[0][i][space_.at[i][c]];
        return sum;
    }
    double log_top = log_weight_top_;
    for (std::size_t i = 0; i < channels; ++i) log_top += top_[i][space_.at[i][c]];
    if (!std::isfinite(log_top)) return log_probability_by_logs(c);
    const double sum = node_sum(c);
    if (!(sum >= 1e-280)) return log_probability_by_logs(c);
    return log_top + std::log(sum);
}

double Tables::probability(std::size_t c) const {
    if (values_.size() == 1) return std::exp(log_probability(c));
    return probability(c, node_sum(c));
}

double Tables::probability(std::size_t c, double sum) const {
    const std::size_t channels = model_.size();
    if (values_.size() == 1) return std::exp(log_probability(c));
    double top = weight_top_value_;
    for (std::size_t i = 0; i < channels; ++i) top *= top_value_[i][space_.at[i][c]];
    if (!(top >= 1e-280) || !(sum >= 1e-280) || !(top * sum >= 1e-280)) return std::exp(log_probability(c));
    return top * sum;
}

void Tables::box_sums(std::vector<double>& sums, const BetweenSteps& between) const {
    const std::size_t channels = model_.size();
    const std::size_t nodes = values_.size();
    // the products of the weights and the first channels' rows, in the
    // order node_sum takes them
    std::vector<double> prefix(weight_), next;
    std::size_t count = 1;
    for (std::size_t i = 0; i + 1 < channels; ++i) {
        const std::size_t width = space_.width[i];
        if (between) between();
        next.resize(count * width * nodes);
        for (std::size_t k = 0; k < width; ++k) {
            if (between) between();
            const double* row = scaled_[i].data() + k * nodes;
            for (std::size_t p = 0; p < count; ++p) {
                const double* from = prefix.data() + p * nodes;
                double* to = next.data() + (p + count * k) * nodes;
                for (std::size_t j = 0; j < nodes; ++j) to[j] = from[j] * row[j];
            }
        }
        prefix.swap(next);
        count *= width;
    }
    const std::size_t last = channels - 1, width = space_.width[last];
    sums.resize(count * width);
    for (std::size_t k = 0; k < width; ++k) {
        if (between) between();
        sums_by_last_row(prefix.data(), scaled_[last].data() + k * nodes, count, nodes, sums.data() + count * k);
    }
}

double Tables::log_probability_by_logs(std::size_t c) const {
    const std::size_t channels = model_.size();
    constexpr std::size_t stack = 512;
    double t_stack[stack];
    std::vector<double> t_heap;
    double* t = t_stack;
    if (values_.size() > stack) {
        t_heap.resize(values_.size());
        t = t_heap.data();
    }
    const auto& log_weight = model_.nodes().log_weight;
    for (std::size_t j = 0; j < values_.size(); ++j) {
        double sum = log_weight[j];
        for (std::size_t i = 0; i < channels; ++i) sum += values_[j][i][space_.at[i][c]];
        t[j] = sum;
    }
    return log_sum_exp(t, values_.size());
}

Top top_between(const std::function<double(double)>& log_p, double lo, double hi, bool ends_known) {
    const auto minus = [&](double mu) { return -log_p(mu); };
    const auto found = boost::math::tools::brent_find_minima(minus, lo, hi, 40);
    Top top{found.first, -found.second};
    if (ends_known) return top;
    // the search never lands on an end exactly: a top at one is taken there
    for (const double end : {lo, hi}) {
        const double v = log_p(end);
        if (v > top.log_p) top = {end, v};
    }
    return top;
}

namespace {

// The counts of channel i that can matter from s_lo to s_hi (its mean
// signal): below and above, its tails hold at most `tail` at every mean
// between (they move one way with the mean).
struct Range {
    Count first, last;
};

Range channel_range(const UncertainModel& model, std::size_t i, double mu_lo, double mu_hi, double tail) {
    // the lowest count whose lower tail passes `tail` at mu_lo
    Count first = 0;
    for (double below = 0;; ++first) {
        const double p = std::exp(model.log_term(i, first, mu_lo));
        if (below + p > tail) break;
        below += p;
        if (first > 10'000'000) break;
    }
    // above: the terms at mu_hi from the mean up until they are far below
    // `tail` and falling, then summed from the top down (a sum of small
    // terms keeps its digits; one less a sum near 1 would not)
    const double mean = model.yield(i) * mu_hi + model.background(i);
    const Count start = std::max(first, static_cast<Count>(std::ceil(mean)));
    std::vector<double> p;
    for (Count k = start;; ++k) {
        p.push_back(std::exp(model.log_term(i, k, mu_hi)));
        const bool falling = p.size() > 1 && p.back() <= p[p.size() - 2];
        if ((falling && p.back() < 1e-6 * tail) || p.size() > 70'000) break;
    }
    double above = 0;
    std::size_t last = p.size();
    while (last > 0 && above + p[last - 1] <= tail) above += p[--last];
    return {first, start + static_cast<Count>(last)};
}
}  // namespace

UncertainSpace enumerate_uncertain(const UncertainModel& model, double mu_lo, double mu_hi, double pruned,
                                   bool best_means, const BetweenSteps& between) {
    const std::size_t channels = model.size();
    const auto& nodes = model.nodes();
    const double f_lo = *std::min_element(nodes.f.begin(), nodes.f.end());
    const double f_hi = *std::max_element(nodes.f.begin(), nodes.f.end());
    const double tail = 0.25 * pruned / static_cast<double>(channels);
    UncertainSpace space;
    double box = 1;
    for (std::size_t i = 0; i < channels; ++i) {
        if (between) between();
        Range r = channel_range(model, i, mu_lo * f_lo, mu_hi * f_hi, tail);
        r.first = std::min(r.first, model.observed()[i]);
        r.last = std::max(r.last, model.observed()[i]);
        const double width = static_cast<double>(r.last - r.first + 1);
        if (width > 65535)
            throw CountSpaceTooLarge("the count space is too large to enumerate: channel " + std::to_string(i + 1) +
                                     " alone spans " + text(width) + " counts (at most 65535)");
        box *= width;
        space.first.push_back(r.first);
        space.width.push_back(static_cast<std::size_t>(width));
    }
    // every cell of the box is looked at (twice): a box far past the
    // limit is refused before
    if (box > 8.0 * static_cast<double>(combined_largest_cells))
        throw CountSpaceTooLarge("the count space is too large to enumerate: with uncertainties a box of " + text(box) +
                                 " counts is walked (at most " + text(8.0 * static_cast<double>(combined_largest_cells)) +
                                 ")");

    // The set of mu each channel's terms are taken at: even steps over
    // the range the cells' best means can reach, finer near 0, and a few
    // far beyond.
    double reach = mu_hi;
    for (std::size_t i = 0; i < channels; ++i)
        reach = std::max(reach, static_cast<double>(space.first[i] + space.width[i]) / model.yield(i));
    reach *= 1.25;
    std::vector<double> mus;
    for (int g = 0; g <= 40; ++g) mus.push_back(reach * g / 40);
    for (int g = 1; g <= 12; ++g) mus.push_back(reach / 40 * std::pow(0.5, g));
    for (int g = 1; g <= 6; ++g) mus.push_back(reach * std::pow(2.0, g));
    std::sort(mus.begin(), mus.end());
    mus.erase(std::unique(mus.begin(), mus.end()), mus.end());

    std::vector<Tables> tables;
    tables.reserve(mus.size());
    for (const double mu : mus) {
        if (between) between();
        tables.emplace_back(model, space);
        tables.back().at(mu, between);
    }

    // A bound on each channel's term over the range: its largest over the
    // mu of the set within and around the range and over the nodes, times
    // e (the largest between two of them can pass them, not by much).
    std::vector<std::vector<double>> bound(channels);
    {
        std::vector<std::size_t> near;
        for (std::size_t g = 0; g < mus.size(); ++g) {
            const bool inside = mus[g] >= mu_lo && mus[g] <= mu_hi;
            const bool next_below = g + 1 < mus.size() && mus[g + 1] >= mu_lo && mus[g] < mu_lo;
            const bool next_above = g > 0 && mus[g - 1] <= mu_hi && mus[g] > mu_hi;
            if (inside || next_below || next_above) near.push_back(g);
        }
        for (std::size_t i = 0; i < channels; ++i) {
            bound[i].assign(space.width[i], minus_infinity);
            for (std::size_t k = 0; k < space.width[i]; ++k) {
                for (const std::size_t g : near)
                    for (std::size_t j = 0; j < tables[g].nodes(); ++j)
                        bound[i][k] = std::max(bound[i][k], tables[g].term(j, i, k));
                bound[i][k] += 1;
            }
        }
    }

    // Two walks over the box: the first sums the bounds' mass by its
    // order of size, to choose the threshold; the second keeps the cells
    // at or above it.
    std::vector<Count> offset(channels, 0);
    const auto walk = [&](auto&& visit) {
        std::vector<std::size_t> k(channels, 0);
        for (std::size_t visited = 0;; ++visited) {
            if ((visited & 0xffff) == 0 && between) between();
            double b = 0;
            for (std::size_t i = 0; i < channels; ++i) b += bound[i][k[i]];
            visit(k, b);
            std::size_t i = 0;
            for (; i < channels; ++i) {
                if (++k[i] < space.width[i]) break;
                k[i] = 0;
            }
            if (i == channels) return;
        }
    };
    constexpr int bins = 200;  // of width 1 in ln, from 0 down
    std::vector<double> mass(bins + 1, 0.0);
    walk([&](const std::vector<std::size_t>&, double b) {
        const int bin = b >= 0 ? 0 : static_cast<int>(std::min<double>(bins, std::floor(-b)));
        mass[bin] += std::exp(b);
    });
    // the threshold: the highest bin edge below which the bounds sum
    // within half of `pruned` (the box's tails take the other half)
    int cut = bins + 1;
    double left = 0;
    while (cut > 0 && left + mass[cut - 1] <= 0.5 * pruned) left += mass[--cut];
    const double threshold = cut > bins ? minus_infinity : -static_cast<double>(cut);
    std::vector<double> most;
    space.at.assign(channels, {});
    walk([&](const std::vector<std::size_t>& k, double b) {
        bool observed = true;
        for (std::size_t i = 0; i < channels; ++i)
            observed = observed && space.first[i] + static_cast<Count>(k[i]) == model.observed()[i];
        if (!(b > threshold) && !observed) return;
        if (most.size() >= combined_largest_cells)
            throw CountSpaceTooLarge("the count space is too large to enumerate: more than " +
                                     text(static_cast<double>(combined_largest_cells)) + " cells (of a box of " +
                                     text(box) + ") must be summed for ends to 1e-9");
        most.push_back(b);
        for (std::size_t i = 0; i < channels; ++i) space.at[i].push_back(static_cast<std::uint16_t>(k[i]));
    });
    // likeliest first: the sums stop once they reach cl
    // (a million cells take a tenth of a second to sort: the hook is
    // called from the comparisons)
    std::vector<std::size_t> order(most.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::size_t compared = 0;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        if ((++compared & 0xfffff) == 0 && between) between();
        return most[x] > most[y];
    });
    for (auto& at : space.at) {
        if (between) between();
        const auto copy = at;
        for (std::size_t c = 0; c < order.size(); ++c) at[c] = copy[order[c]];
    }
    if (between) between();
    space.rest.assign(order.size() + 1, 0.0);
    for (std::size_t c = order.size(); c-- > 0;) {
        if ((c & 0xfffff) == 0 && between) between();
        space.rest[c] = space.rest[c + 1] + std::exp(most[order[c]]);
    }
    if (!best_means) return space;

    // Each cell's largest ln P over the set, and from the values around
    // it a bound on its top: where ln P is concave, the lines through two
    // neighbouring values on either side bound it from above between them.
    const std::size_t cells = space.cells();
    const std::size_t points = mus.size();
    std::vector<double> values(points);
    // (each of these some 10 MB for a million cells: the hook between)
    for (auto* per_cell : {&space.rough, &space.upper, &space.exact, &space.lo, &space.hi}) {
        if (between) between();
        per_cell->assign(cells, 0.0);
    }
    std::fill(space.rough.begin(), space.rough.end(), minus_infinity);
    std::fill(space.upper.begin(), space.upper.end(), minus_infinity);
    std::fill(space.exact.begin(), space.exact.end(), std::numeric_limits<double>::quiet_NaN());
    if (between) between();
    // Each cell's largest is found among plain numbers, every cell through
    // one table at a time (a table is read from the cache, not from
    // memory, a cell after another); a logarithm is taken only where the
    // bounds below look, or everywhere where even the largest is too small
    // to keep its digits.
    // (Without a shared factor a cell's ln P is a sum of its channels'
    // terms, no logarithm taken: there the largest is found among them.)
    const bool by_logs = nodes.size() == 1;
    std::vector<double> most_value(cells, by_logs ? minus_infinity : -1.0);
    if (between) between();
    std::vector<std::size_t> most_at(cells, 0);
    {
        // where the cells fill most of the box (and the first channels'
        // products are not too many to keep), every table's sums for the
        // whole box at once
        double first_channels = 1;
        for (std::size_t i = 0; i + 1 < channels; ++i) first_channels *= static_cast<double>(space.width[i]);
        const bool by_box = !by_logs && box <= 2.0 * static_cast<double>(cells) &&
                            first_channels * static_cast<double>(nodes.size()) <= 4e6;
        std::vector<std::size_t> box_index;
        if (by_box) {
            if (between) between();
            box_index.assign(cells, 0);
            std::size_t stride = 1;
            for (std::size_t i = 0; i < channels; ++i) {
                if (between) between();
                for (std::size_t c = 0; c < cells; ++c) box_index[c] += space.at[i][c] * stride;
                stride *= space.width[i];
            }
        }
        std::vector<double> sums;
        for (std::size_t g = 0; g < points; ++g) {
            if (between) between();
            const bool whole_box = by_box && tables[g].nodes() > 1;
            if (whole_box) tables[g].box_sums(sums, between);
            for (std::size_t c = 0; c < cells; ++c) {
                if ((c & 0x3fff) == 0x3fff && between) between();
                const double v = by_logs     ? tables[g].log_probability(c)
                                 : whole_box ? tables[g].probability(c, sums[box_index[c]])
                                             : tables[g].probability(c);
                if (v > most_value[c]) {
                    most_value[c] = v;
                    most_at[c] = g;
                }
            }
        }
    }
    for (std::size_t c = 0; c < cells; ++c) {
        if ((c & 0xff) == 0 && between) between();
        std::size_t best = most_at[c];
        if (by_logs || most_value[c] >= 1e-280) {
            for (std::size_t g = best >= 2 ? best - 2 : 0; g < points && g <= best + 2; ++g)
                values[g] = tables[g].log_probability(c);
        } else {
            best = 0;
            for (std::size_t g = 0; g < points; ++g) {
                values[g] = tables[g].log_probability(c);
                if (values[g] > values[best]) best = g;
            }
        }
        const double y = values[best];
        space.rough[c] = y;
        space.lo[c] = mus[best == 0 ? 0 : best - 1];
        space.hi[c] = best + 1 < points ? mus[best + 1] : 2 * mus[best];
        const auto line = [&](std::size_t a, std::size_t b, double x) {
            return values[a] + (values[b] - values[a]) * (x - mus[a]) / (mus[b] - mus[a]);
        };
        // the most min(left line, right line) reaches over [x_a, x_b]
        const auto most_between = [&](std::size_t a, std::size_t b) {
            const bool left = a >= 1 && std::isfinite(values[a - 1]);
            const bool right = b + 1 < points && std::isfinite(values[b + 1]);
            if (!left && !right) return std::numeric_limits<double>::infinity();
            const auto bound_at = [&](double x) {
                double v = std::numeric_limits<double>::infinity();
                if (left) v = std::min(v, line(a - 1, a, x));
                if (right) v = std::min(v, line(b, b + 1, x));
                return v;
            };
            double m = std::max(bound_at(mus[a]), bound_at(mus[b]));
            if (left && right) {
                const double sl = (values[a] - values[a - 1]) / (mus[a] - mus[a - 1]);
                const double sr = (values[b + 1] - values[b]) / (mus[b + 1] - mus[b]);
                if (sl != sr) {
                    const double x = (values[b] - sr * mus[b] - values[a] + sl * mus[a]) / (sl - sr);
                    if (x > mus[a] && x < mus[b]) m = std::max(m, bound_at(x));
                }
            }
            return m;
        };
        // concave around the top, or no bound is claimed
        bool concave = true;
        for (std::size_t g = best >= 2 ? best - 2 : 0; g + 2 < points && g <= best; ++g) {
            const double s1 = (values[g + 1] - values[g]) / (mus[g + 1] - mus[g]);
            const double s2 = (values[g + 2] - values[g + 1]) / (mus[g + 2] - mus[g + 1]);
            if (std::isfinite(s1) && std::isfinite(s2) && s2 > s1 + 1e-9 * (std::fabs(s1) + std::fabs(s2)))
                concave = false;
        }
        double upper = y;
        if (!concave || best + 1 == points) {
            upper = std::numeric_limits<double>::infinity();
        } else {
            if (best > 0) upper = std::max(upper, most_between(best - 1, best));
            upper = std::max(upper, most_between(best, best + 1));
        }
        space.upper[c] = upper + 1e-9 * (1 + std::fabs(upper));
    }
    return space;
}

double exact_top(const UncertainModel& model, UncertainSpace& space, std::size_t c) {
    if (!std::isnan(space.exact[c])) return space.exact[c];
    const auto log_p = [&](double mu) {
        return model.log_probability([&](std::size_t i) { return space.count(i, c); }, mu);
    };
    double lo = space.lo[c], hi = space.hi[c];
    // a top past the set's last mu: the bracket grows until ln P falls
    int grow = 0;
    for (; grow < 60 && log_p(hi) >= space.rough[c]; ++grow) {
        lo = 0.5 * hi;
        hi *= 2;
    }
    // A bracket not grown has for ends the set's mu on either side of the
    // cell's largest there (or that largest's own, at 0), each value at
    // most `rough`, which the answer takes the larger of: they are not
    // asked for again.
    const Top top = top_between(log_p, lo, hi, grow == 0);
    space.exact[c] = std::max(top.log_p, space.rough[c]);
    return space.exact[c];
}

}  // namespace fc::combine
