#pragma once

// The combined channels with uncertain backgrounds and yields: each
// channel's own probability q_i(k | s) is the single uncertain count's
// (model/nuisance), the shared factor f on the yields an expectation by a
// fixed quadrature,
//   P(n | mu) = sum_j omega_j prod_i q_i(n_i | f_j mu).
// The count space is a box of counts per channel, cut where a channel's
// tails hold a negligible part at every mu, less the cells whose
// probability is bounded below a threshold everywhere. Per mu, each
// channel's ln q_i at every count of its range and every node is computed
// once (a table), and every cell's probability is a sum over the table.
// Internal to the model.

#include "model/combine/combine.hpp"
#include "model/nuisance/nuisance.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace fc::combine {

using Count = std::int64_t;

// The shared factor's nodes f_j and ln omega_j: one node f = 1 where the
// factor is known.
struct SharedNodes {
    std::vector<double> f, log_weight;
    std::size_t size() const { return f.size(); }
};

// The shared factor's quadrature of `order` nodes: Gauss-Hermite in the
// normal variable z of the factor (f = 1 + sigma z for a Gaussian, whose
// truncation at f = 0 then lies beyond the nodes' reach; e^(m + s z) for a
// log-normal), or, for a Gaussian whose truncation the nodes would reach,
// Gauss-Legendre panels over z from the truncation to where the density
// is below 1e-18 of its top, weighted by the density.
SharedNodes shared_nodes(const CombinedSpread& spread, int order);

class UncertainModel {
public:
    UncertainModel(const std::vector<Channel>& channels, const CombinedSpread& spread);

    std::size_t size() const { return w_.size(); }
    const std::vector<Count>& observed() const { return n0_; }
    const SharedNodes& nodes() const { return nodes_; }
    double yield(std::size_t i) const { return w_[i]; }
    double background(std::size_t i) const { return b_[i]; }
    // known: the channel's background exactly 0 (its counts above 0
    // impossible at mu = 0)
    bool no_background(std::size_t i) const { return b_[i] == 0 && units_[i].b_sigma == 0; }

    // ln q_i(k | mu f): the channel's own term at mean signal mu f.
    double log_term(std::size_t i, Count k, double mu_f) const;
    // The same for the counts first, first + 1, ... filling `row`.
    void log_terms(std::size_t i, Count first, double mu_f, std::vector<double>& row) const;

    // A bound on the expected total yield, E[sum_i w_i' f] over the
    // channels' yields w_i' and the shared factor f as the model
    // integrates them: the most any cell's P(n | mu) moves per unit of mu.
    double mean_yield_bound() const;

    // ln P(n | mu) for one count vector, n(i) its count in channel i.
    double log_probability(const std::function<Count(std::size_t)>& n, double mu) const;

    // The shared factor's order chosen: nodes are doubled until the
    // integrals of the given count vectors at the given mu agree with
    // twice as many nodes to 1e-12 (std::domain_error past 256 nodes).
    // `between` is called before each integral.
    void settle_nodes(const std::vector<std::vector<Count>>& vectors, const std::vector<double>& mus,
                      const BetweenSteps& between = {});

private:
    std::vector<double> w_, b_;
    std::vector<Nuisance> units_;  // per channel, in signal counts (eff 1)
    std::vector<bool> uncertain_;
    std::vector<Count> n0_;
    CombinedSpread spread_;
    SharedNodes nodes_;
};

// The cells, likeliest first: per channel its lowest count and each
// cell's count less it. With best means asked for, each cell's ln P at
// its best mean is known within [rough, upper] from a set of mu (rough a
// value of it, so never above), and exactly once `exact` has been solved.
struct UncertainSpace {
    std::vector<Count> first;
    std::vector<std::size_t> width;
    std::vector<std::vector<std::uint16_t>> at;
    std::size_t cells() const { return at.empty() ? 0 : at[0].size(); }
    Count count(std::size_t i, std::size_t c) const { return first[i] + static_cast<Count>(at[i][c]); }

    // From cell c on, the sum of the cells' bounds over the range (the
    // cells are pruned by them): roughly the most they can hold together.
    std::vector<double> rest;
    std::vector<double> rough, upper, exact;  // exact: NaN until solved
    std::vector<double> lo, hi;               // per cell, a bracket of its best mean
};

// Every channel's ln q_i at each count of its range and each node, at one mu.
class Tables {
public:
    Tables(const UncertainModel& model, const UncertainSpace& space) : model_(model), space_(space) {}
    // `between` is called before each node's terms.
    void at(double mu, const BetweenSteps& between = {});
    double mu() const { return mu_; }
    // ln P(cell | mu)
    double log_probability(std::size_t c) const;
    // P(cell | mu) as a plain number, no logarithm taken (where it would
    // fall below 1e-280, e^ln P)
    double probability(std::size_t c) const;
    // The node sums of every count vector of the box at once (channel 0's
    // count varying fastest), each the same number, digit for digit, as
    // the cell's own: where the cells fill most of the box, a product over
    // the first channels is shared by every count of the last. And P of
    // cell c from its sum so found. `between` is called before each
    // count's row of sums.
    void box_sums(std::vector<double>& sums, const BetweenSteps& between = {}) const;
    double probability(std::size_t c, double sum) const;
    // ln q_i at node j and the count first_i + k, and how many nodes
    // (one at mu = 0, where the shared factor does not show)
    double term(std::size_t j, std::size_t i, std::size_t k) const { return values_[j][i][k]; }
    std::size_t nodes() const { return values_.size(); }

private:
    const UncertainModel& model_;
    const UncertainSpace& space_;
    double log_probability_by_logs(std::size_t c) const;

    double mu_ = -1;
    std::vector<std::vector<std::vector<double>>> values_;  // [node][channel][count - first]
    // The same as plain numbers, each channel's count scaled by its largest
    // over the nodes: top_[i][k] = max_j ln q, scaled_[i][k * nodes + j] =
    // e^(ln q - top) <= 1, and the weights e^(ln omega_j - their largest).
    std::vector<std::vector<double>> top_, scaled_;
    std::vector<double> weight_;
    double log_weight_top_ = 0;
    // e^top, each channel's and the weights', for the plain numbers
    std::vector<std::vector<double>> top_value_;
    double weight_top_value_ = 1;
    // sum_j omega_j prod_i q_i over the nodes, scaled as above
    double node_sum(std::size_t c) const;
};

// The cells that can matter from mu_lo to mu_hi, the observed vector's
// among them: the tails cut from each channel's range and the cells cut
// inside the box hold at most `pruned` at every mu of the range. Throws
// CountSpaceTooLarge past combined_largest_cells.
UncertainSpace enumerate_uncertain(const UncertainModel& model, double mu_lo, double mu_hi, double pruned,
                                   bool best_means, const BetweenSteps& between);

// ln P of cell c at its best mean, solved once.
double exact_top(const UncertainModel& model, UncertainSpace& space, std::size_t c);

// Where ln P(n | mu) is largest over mu >= 0, from a bracket lo < mid < hi
// with ln P(mid) at least both ends' (hi may be grown); its value. The
// search never lands on an end: each is looked at too, unless the caller
// knows them (`ends_known`: both at most a value it holds already).
struct Top {
    double mu, log_p;
};
Top top_between(const std::function<double(double)>& log_p, double lo, double hi, bool ends_known = false);

}  // namespace fc::combine
