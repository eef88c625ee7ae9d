/*
 * Lays piece edges outward from top on both sides, then integrates each piece once into suffix
 * sums. above() and upper_limit() therefore need only one partial piece per query on top of a
 * stored sum.
 */
#include "model/combine/posterior.hpp"

#include "model/numeric/root.hpp"

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <stdexcept>

namespace fc::combine {

Posterior::Posterior(std::function<double(double)> relative_likelihood, double top, double width,
                     const PieceRule& rule, const BetweenSteps& between)
    : likelihood_(std::move(relative_likelihood)), rule_(rule) {
    double lo = top;
    std::vector<double> below;
    // Widths grow by rule.growth, and lo is clamped at 0. With top 5, width 1 and growth 2, lo
    // becomes 4, then 2, then 0, and the walk stops at 0.
    for (double h = width; lo > 0 && likelihood_(lo) > 1e-20; h *= rule.growth) {
        if (between) between();
        lo = std::max(0.0, lo - h);
        below.push_back(lo);
    }
    // Reversed so edges_ ascends, with top itself pushed first by the next loop.
    edges_.assign(below.rbegin(), below.rend());
    double x = top;
    for (double h = width;; h *= rule.growth) {
        if (between) between();
        edges_.push_back(x);
        // The first edge whose likelihood is below 1e-20 is kept as the last edge, so above() is 0
        // from there on.
        if (likelihood_(x) < 1e-20) break;
        x += h;
        if (x > 1e15) throw std::domain_error("the posterior does not fall below 1e-20 of its top by mu = 1e15");
    }
    above_.assign(edges_.size(), 0.0);
    // above_ of the last edge stays 0, and each earlier edge adds its own piece, so above_[0] is
    // the whole integral.
    for (std::size_t k = edges_.size() - 1; k-- > 0;) above_[k] = above_[k + 1] + integral(edges_[k], edges_[k + 1]);
}

double Posterior::above(double mu) const {
    // k is the first edge strictly above mu. Below the first edge the result is the whole, at or
    // past the last edge it is 0, and otherwise it is the partial piece to edges_[k] plus
    // above_[k].
    const auto k = static_cast<std::size_t>(std::upper_bound(edges_.begin(), edges_.end(), mu) - edges_.begin());
    if (k == 0) return whole();
    if (k >= edges_.size()) return 0.0;
    return integral(mu, edges_[k]) + above_[k];
}

double Posterior::upper_limit(double alpha) const {
    const double target = alpha * whole();
    const auto excess = [&](double mu) { return above(mu) - target; };
    // above() falls from the whole at the first edge to 0 at the last, so for alpha between 0 and
    // 1 excess changes sign within the bracket.
    return find_root_in_proven_bracket(excess, edges_.front(), edges_.back());
}

double Posterior::integral(double a, double b) const {
    if (!(b > a)) return 0.0;
    using boost::math::quadrature::gauss_kronrod;
    return rule_.fine ? gauss_kronrod<double, 61>::integrate(likelihood_, a, b, rule_.depth, rule_.tolerance)
                      : gauss_kronrod<double, 31>::integrate(likelihood_, a, b, rule_.depth, rule_.tolerance);
}

}  // namespace fc::combine
