#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/count_space.hpp"
#include "model/combine/ranked_above.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>

// Each end is found from a mu where n0 is surely out, moving toward n0's
// own best mean, where it is always in (nothing ranks above R = 1):
// stretches of mu over which the probability above n0 is bounded at or
// above cl are passed whole, doubling while they are, halving when not,
// until the first mu not passed is pinned to the root tolerance. That
// mu is where n0's membership changes, by a tie or by a set's
// probability crossing cl; every stretch passed is proven out, so no
// island beyond it is missed.
//
// Where to start: with D half the deviance, ln R(n) >= -sum_i D(n_i),
// and P(sum_i D(N_i) >= t) <= 3^K e^(-t/2) (Chernoff's bound
// P(D(N) >= t) <= 2 e^-t for each channel, with E e^(D/2) <= 3). So where
// -ln R(n0) = t with 3^K e^(-t/2) <= alpha / 2 the cells above n0 hold
// more than cl, and n0 is out.

namespace fc {

namespace {

using combine::Count;

struct Observed {
    std::vector<Count> n0;
    double best;      // its best mean
    double distance;  // from it

    Count operator()(std::size_t i) const { return n0[i]; }

    Observed(const std::vector<Channel>& channels, const combine::Means& means) {
        for (const auto& c : channels) n0.push_back(c.n);
        best = combine::best_mean(*this, means);
        distance = combine::distance(*this, means, best);
    }
};

struct Starts {
    double lower, upper;
};

Starts surely_out(const Observed& observed, const combine::Means& means, const Level& level) {
    const double needed = 2 * (static_cast<double>(means.size()) * std::log(3.0) + std::log(2 / level.alpha)) + 1e-6;
    const auto beyond = [&](double mu) {
        return combine::distance(observed, means, mu) - observed.distance >= needed;
    };
    Starts starts{0, 0};
    if (observed.best > 0 && beyond(0)) {
        double in = 0, out = observed.best;  // in: beyond holds
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (in + out);
            (beyond(mid) ? in : out) = mid;
        }
        starts.lower = in;
    }
    double step = std::max(1.0, observed.best) / means.total_yield;
    double below = observed.best, above = observed.best + step;
    while (!beyond(above)) {
        below = above;
        step *= 2;
        above = observed.best + step;
    }
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (below + above);
        (beyond(mid) ? above : below) = mid;
    }
    starts.upper = above;
    return starts;
}

// From `out`, where n0 is surely in no set, toward `member`, where it is
// in one: the mu at which it first enters.
double entry_from(combine::RankedAbove& above, double out, double member, const Level& level,
                  const BetweenSteps& between) {
    const bool rising = member > out;
    double at = out, step = std::fabs(member - out) / 8;
    for (;;) {
        if (between) between();
        const double next = rising ? std::min(member, at + step) : std::max(member, at - step);
        if (above.out_all_over(std::min(at, next), std::max(at, next), level)) {
            at = next;
            step *= 2;
            continue;
        }
        if (step <= root_tolerance * std::max(1.0, std::fabs(at))) return rising ? at + 0.5 * step : at - 0.5 * step;
        step *= 0.5;
    }
}

}  // namespace

Interval combined_interval(const std::vector<Channel>& channels, const Level& level, const BetweenSteps& between) {
    check_channels(channels);
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
    const combine::Means means(channels);
    const Observed observed(channels, means);
    const Starts starts = surely_out(observed, means, level);
    const auto space = combine::enumerate_counts(means, starts.lower, starts.upper, between);
    combine::RankedAbove above(space, means, observed.n0, observed.distance);

    Interval interval{0, 0};
    if (observed.best > 0 && !(starts.lower == 0 && above.member(0, level)))
        interval.lower = entry_from(above, starts.lower, observed.best, level, between);
    interval.upper = entry_from(above, starts.upper, observed.best, level, between);
    return interval;
}

}  // namespace fc
