#include "model/nuisance/scattered_walk.hpp"

#include "model/nuisance/count_sum.hpp"

#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace fc::nuisance {

namespace {

class Pieces {
public:
    Pieces(const ScatteredBelt& belt, const Nuisance& nuisance, const Level& level, const BetweenSteps& between)
        : belt_(belt), nuisance_(nuisance), level_(level), between_(between) {
        points_.push_back(0.0);
        for (const double t : belt.ties)
            if (t > 0 && t < belt.top) points_.push_back(t);
        points_.push_back(belt.top);
        std::sort(points_.begin(), points_.end());
        points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    }

    std::size_t count() const { return points_.size() - 1; }
    double start(std::size_t i) const { return points_[i]; }
    double end(std::size_t i) const { return points_[i + 1]; }

    // cl less the probability of the counts ranked before n0 in piece i,
    // at mu in it: positive while n0 is taken.
    double margin(std::size_t i, double mu) const {
        if (between_) between_();
        const double mid = 0.5 * (start(i) + end(i));
        const std::vector<double>& q = probabilities(mu);
        double before = 0, after = 0;
        for (Count n = belt_.low; n <= belt_.high; ++n) {
            const double p = q[static_cast<std::size_t>(n - belt_.low)];
            (ranks_before(n, mid) ? before : after) += p;
        }
        // from the side of the level that keeps its digits
        return level_.cl >= 0.5 ? after - level_.alpha : level_.cl - before;
    }

private:
    bool ranks_before(Count n, double mu) const {
        if (n == belt_.n0) return false;
        const double t = belt_.ties[static_cast<std::size_t>(n - belt_.low)];
        return n < belt_.n0 ? mu < t : mu > t;
    }

    // q(n | mu) for every count that matters, kept for the pieces' ends
    // that two pieces share.
    const std::vector<double>& probabilities(double mu) const {
        const auto found = kept_.find(mu);
        if (found != kept_.end()) return found->second;
        std::vector<double> q;
        if (auto summed = log_probability_run_by_sum(belt_.low, belt_.high, mu, nuisance_)) {
            for (const double l : *summed) q.push_back(std::exp(l));
        } else {
            for (Count n = belt_.low; n <= belt_.high; ++n) q.push_back(std::exp(log_probability(n, mu, nuisance_)));
        }
        if (kept_.size() > 64) kept_.clear();
        return kept_.emplace(mu, std::move(q)).first->second;
    }

    const ScatteredBelt& belt_;
    const Nuisance& nuisance_;
    const Level& level_;
    const BetweenSteps& between_;
    std::vector<double> points_;
    mutable std::map<double, std::vector<double>> kept_;
};

// Within a piece the set is fixed and its probability rises, then falls:
// membership changes at most twice, and n0 is taken somewhere in it if at
// either end. From the lowest piece up (the lower end) or the highest down
// (the upper end), the first mu taken; -1 where none is.
double first_member(const Pieces& pieces, bool upward) {
    const std::size_t count = pieces.count();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = upward ? k : count - 1 - k;
        const auto margin = [&](double mu) { return pieces.margin(i, mu); };
        const double lo = pieces.start(i), hi = pieces.end(i);
        const double near = upward ? lo : hi, far = upward ? hi : lo;
        const double at_near = margin(near);
        if (at_near > 0) return near;
        const double at_far = margin(far);
        if (at_far > 0) return upward ? find_root(margin, lo, hi, at_near, at_far) : find_root(margin, lo, hi, at_far, at_near);
    }
    return -1;
}

}  // namespace

Interval scattered_interval(const ScatteredBelt& belt, const Nuisance& nuisance, const Level& level,
                            const BetweenSteps& between) {
    const Pieces pieces(belt, nuisance, level, between);
    const double lower = first_member(pieces, true);
    if (lower < 0)
        throw std::domain_error("n0 = " + std::to_string(belt.n0) +
                                " belongs to no acceptance set at any mean for these uncertainties and this ordering");
    return {lower, first_member(pieces, false)};
}

}  // namespace fc::nuisance
