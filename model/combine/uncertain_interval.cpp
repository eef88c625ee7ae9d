#include "model/combine/uncertain_limits.hpp"

#include "model/combine/count_space.hpp"
#include "model/combine/ranked_above.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// The Feldman-Cousins interval with uncertainties. Each cell's best mean
// is known within a band from a set of mu (uncertain.hpp) and solved only
// where its rank against n0 depends on it, once. n0's membership at one
// mu is a sum over the cells: a cell is above n0 where ln R exceeds n0's
// by more than the ties' rounding. Each end is found from a mu where n0 is
// out, walking toward n0's own best mean (where it is in) in steps that
// move no channel's mean by more than a fifth of its Poisson standard
// deviation (then an eighth of that from the last point out), and the step
// where membership changes is halved to the root tolerance: the end is
// solved where membership changes. An island of membership narrower than
// a step would not be seen.

namespace fc::combine {

namespace {

class Membership {
public:
    Membership(const UncertainModel& model, UncertainSpace& space, const Level& level, const BetweenSteps& between)
        : model_(model), space_(space), tables_(model, space), level_(level), between_(between) {
        const auto& n0 = model.observed();
        observed_ = space.cells();
        for (std::size_t c = 0; c < space.cells() && observed_ == space.cells(); ++c) {
            bool same = true;
            for (std::size_t i = 0; i < model.size() && same; ++i) same = space.count(i, c) == n0[i];
            if (same) observed_ = c;
        }
        if (observed_ == space.cells()) throw std::logic_error("the observed counts are not among the cells");
        n0_top_ = exact_top(model_, space_, observed_);
    }

    double best() const { return space_.lo.empty() ? 0 : best_; }
    void set_best(double mu) { best_ = mu; }

    bool operator()(double mu) {
        if (between_) between_();
        tables_.at(mu);
        const double log_r0 = tables_.log_probability(observed_) - n0_top_;
        const double threshold = log_r0 + tie_rounding;
        double above = 0;
        for (std::size_t c = 0; c < space_.cells(); ++c) {
            if (c == observed_) continue;
            const double lp = tables_.log_probability(c);
            if (!(lp - space_.rough[c] > threshold)) continue;
            if (!(lp - space_.upper[c] > threshold) && !(lp - exact_top(model_, space_, c) > threshold)) continue;
            above += std::exp(lp);
            if (above >= level_.cl) return false;
        }
        return above < level_.cl;
    }

    // ln R of n0 at mu.
    double log_ratio(double mu) const {
        return model_.log_probability([&](std::size_t i) { return model_.observed()[i]; }, mu) - n0_top_;
    }

private:
    const UncertainModel& model_;
    UncertainSpace& space_;
    Tables tables_;
    Level level_;
    const BetweenSteps& between_;
    std::size_t observed_ = std::numeric_limits<std::size_t>::max();
    double n0_top_ = 0;
    double best_ = 0;
};

// The step of the walk at mu.
double step_at(const UncertainModel& model, double mu) {
    double step = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < model.size(); ++i) {
        const double lambda = model.yield(i) * mu + model.background(i);
        step = std::min(step, 0.2 * std::sqrt(lambda + 1) / model.yield(i));
    }
    return step;
}

// From `out`, where n0 is not a member, toward `in`, where it is: the mu at
// which membership first changes. The walk's steps find a member; from
// the last point out before it, steps an eighth as long find the first
// member again (a gap in membership narrower than the long steps would
// otherwise leave the bisection a change other than the first), and the
// last step is halved to the root tolerance.
double walk(Membership& member, const UncertainModel& model, double out, double in) {
    const bool rising = in > out;
    double at = out;
    for (const double fraction : {1.0, 0.125}) {
        for (;;) {
            const double step = fraction * step_at(model, at);
            const double next = rising ? std::min(in, at + step) : std::max(in, at - step);
            if (next == in || member(next)) {
                if (fraction < 1) {
                    double a = at, b = next;  // a out, b in
                    while (std::fabs(b - a) > root_tolerance * std::max(1.0, std::fabs(a))) {
                        const double mid = 0.5 * (a + b);
                        (member(mid) ? b : a) = mid;
                    }
                    return 0.5 * (a + b);
                }
                break;
            }
            at = next;
        }
    }
    return at;
}

}  // namespace

Interval uncertain_interval(const std::vector<Channel>& channels, const CombinedSpread& spread, const Level& level,
                            const BetweenSteps& between) {
    UncertainModel model(channels, spread);
    const auto& n0 = model.observed();
    const auto n0_at = [&](std::size_t i) { return n0[i]; };

    // n0's best mean, first roughly: a bracket from a doubling search
    double total_w = 0, total_n = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        total_w += model.yield(i);
        total_n += static_cast<double>(n0[i]);
    }
    const auto log_p0 = [&](double mu) { return model.log_probability(n0_at, mu); };
    double hi = std::max(1.0, total_n) / total_w;
    while (log_p0(2 * hi) > log_p0(hi) && hi < 1e12) hi *= 2;
    const Top rough_top = top_between(log_p0, 0.0, 4 * hi);
    // the shared factor's nodes, settled on n0 and on its neighbourhood
    {
        std::vector<std::vector<Count>> vectors{n0};
        std::vector<Count> doubled = n0;
        for (auto& k : doubled) k = 2 * k + 2;
        vectors.push_back(doubled);
        model.settle_nodes(vectors, {rough_top.mu, 2 * rough_top.mu + 4 / total_w, 0.5 * rough_top.mu});
    }
    const Top top = top_between(log_p0, 0.0, 4 * hi);
    // The upper search starts where n0 is out: from where its ratio has
    // fallen by e^-4 (beyond the upper end at any usual level), doubling
    // the distance from its best mean until it is. An uncertain yield
    // whose pdf keeps a density at 0 makes ln P fall only like -ln mu, so
    // no bound on ln R alone would start near the end.
    double step = std::max(1.0, top.mu) / total_w, upper_start = top.mu + step;
    while (top.log_p - log_p0(upper_start) < 4) {
        step *= 2;
        upper_start = top.mu + step;
        if (upper_start > 1e12) throw std::domain_error("n0's likelihood does not fall away below mu = 1e12");
    }
    for (int attempt = 0;; ++attempt) {
        if (between) between();
        UncertainSpace space = enumerate_uncertain(model, 0.0, upper_start, combined_pruned_probability, true, between);
        Membership member(model, space, level, between);
        if (member(upper_start)) {
            if (attempt > 40) throw std::domain_error("n0 stays in the acceptance sets up to mu = 1e12");
            step *= 2;
            upper_start = top.mu + step;
            continue;
        }
        Interval interval{0, 0};
        // the best mean itself: its ratio is 1, nothing ranks above
        const double best = top.mu;
        if (best > 0 && !member(0.0)) interval.lower = walk(member, model, 0.0, best);
        interval.upper = walk(member, model, upper_start, best);
        return interval;
    }
}

}  // namespace fc::combine
