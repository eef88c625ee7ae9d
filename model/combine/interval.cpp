#include "model/combine/combine.hpp"

#include "model/combine/best_mean.hpp"
#include "model/combine/count_space.hpp"
#include "model/combine/ranked_above.hpp"
#include "model/combine/uncertain_limits.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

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
// more than cl, and n0 is out. That start lies far above the upper end
// (and below the lower): from it a sharper bound on the same cells, their
// sum of D taken by convolving the channels', proves stretches out
// toward the ends without a cell enumerated, and the cells are
// enumerated only beyond where it stops.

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
    const auto beyond_by = [&](double mu, double t) { return combine::distance(observed, means, mu) - observed.distance >= t; };
    const auto beyond = [&](double mu) { return beyond_by(mu, needed); };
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
// in one, in stretches of `step` at first: where n0 first enters, to
// within `tolerance` times its size (at least 1). Each stretch passed is
// proven out, so that mu lies at or below the entry's: it is returned
// with `proven` set; else the middle of the last stretch not passed.
double entry_from(combine::RankedAbove& above, double out, double member, double step, const Level& level,
                  const BetweenSteps& between, double tolerance = root_tolerance, bool proven = false) {
    const bool rising = member > out;
    double at = out;
    for (;;) {
        if (between) between();
        const double next = rising ? std::min(member, at + step) : std::max(member, at - step);
        if (above.out_all_over(std::min(at, next), std::max(at, next), level)) {
            at = next;
            step *= 2;
            continue;
        }
        if (step <= tolerance * std::max(1.0, std::fabs(at))) {
            if (proven) return at;
            return rising ? at + 0.5 * step : at - 0.5 * step;
        }
        step *= 0.5;
    }
}

double entry_from(combine::RankedAbove& above, double out, double member, const Level& level,
                  const BetweenSteps& between) {
    return entry_from(above, out, member, std::fabs(member - out) / 8, level, between);
}

// Whether n0 is surely out all over [a, b], a stretch on one side of its
// best mean, from a bound that needs no cell: a cell is not above n0 at
// mu only where sum_i D(n_i, lambda_i) >= -ln R(n0; mu) =: t(mu), for
// ln R(n) >= -sum_i D(n_i). Over the stretch t is at least its value at
// the end nearer the best mean, each D(n_i) at most the larger of its
// values at the two ends (D is convex in lambda) and each P(n_i) at most
// its largest; so those cells hold at most the sum, over the cells whose
// sum of largest D reaches that t, of the product of largest P. Each D
// rounded up to a grid of t / 96, that sum is a convolution of the
// channels' weights per step of the grid, the last step holding all from
// t up (counts beyond a range counted there whole by their tails).
bool out_by_deviances(const Observed& observed, const combine::Means& means, double a, double b,
                      const Level& level) {
    if (a < observed.best && observed.best < b) return false;
    const double near = b <= observed.best ? b : a;
    // within the ties' rounding a cell is not above n0 either
    const double t = combine::distance(observed, means, near) - observed.distance - 1e-9;
    if (!(t > 0)) return false;
    constexpr std::size_t steps = 96;
    const double h = t / static_cast<double>(steps);
    std::vector<double> sum(steps + 1, 0.0), own(steps + 1), next(steps + 1);
    sum[0] = 1;
    for (std::size_t i = 0; i < means.size(); ++i) {
        const double la = means.lambda(i, a), lb = means.lambda(i, b);
        std::fill(own.begin(), own.end(), 0.0);
        // the counts below `first` all go to the last step, by their tail
        const Count first = static_cast<Count>(std::max(0.0, std::floor(la - 3 * std::sqrt(2 * t * la + 1) - 3)));
        if (first > 0) own[steps] += poisson::count_at_most(first - 1, la);
        for (Count k = first;; ++k) {
            const double kd = static_cast<double>(k);
            const double most_d = std::max(poisson::half_deviance(kd, la), poisson::half_deviance(kd, lb));
            const double weight = std::exp(combine::log_saturated(k) - poisson::half_deviance(kd, std::clamp(kd, la, lb)));
            const double at = std::ceil(most_d / h);
            own[at < static_cast<double>(steps) ? static_cast<std::size_t>(at) : steps] += weight;
            // beyond lb, D rises with the count: the rest reach t too
            if (kd > lb && most_d >= t) {
                own[steps] += poisson::count_at_least(k + 1, lb);
                break;
            }
        }
        // own's weights from each step up, for the sums that reach the last
        std::vector<double> from(steps + 2, 0.0);
        for (std::size_t y = steps + 1; y-- > 0;) from[y] = from[y + 1] + own[y];
        std::fill(next.begin(), next.end(), 0.0);
        for (std::size_t x = 0; x <= steps; ++x) {
            if (sum[x] == 0) continue;
            for (std::size_t y = 0; x + y < steps; ++y) next[x + y] += sum[x] * own[y];
            next[steps] += sum[x] * from[steps - x];
        }
        sum.swap(next);
    }
    // the sums' rounding, far below this margin
    return sum[steps] <= level.alpha - 1e-12;
}

// From `out`, where n0 is surely out, toward its best mean: as far as
// out_by_deviances passes stretches, doubling while it does, halving to
// a 1/256 of the way when not.
double out_by_deviances_from(const Observed& observed, const combine::Means& means, double out, const Level& level,
                             const BetweenSteps& between) {
    const double span = std::fabs(observed.best - out);
    if (!(span > 0)) return out;
    const bool rising = observed.best > out;
    double at = out, step = span / 8;
    while (step >= span / 256) {
        if (between) between();
        const double next = rising ? std::min(observed.best, at + step) : std::max(observed.best, at - step);
        if (out_by_deviances(observed, means, std::min(at, next), std::max(at, next), level)) {
            at = next;
            step *= 2;
        } else {
            step *= 0.5;
        }
    }
    return at;
}

// The probability the rough spaces leave out: an end is bracketed where
// the probability above n0 lies within some twice this of cl, and the
// space of every cell to 1e-12 over that bracket pins it. More left out
// makes the rough space smaller and the bracket wider.
constexpr double rough_pruned = 0.02;

// A stretch holding the end sought from `out` toward `member`: from
// `out` as far as the rough space proves n0 out, to the first mu beyond
// where it shows n0 in even were every cell it leaves out above n0 (the
// true probability above n0 is no more than its sum plus those).
struct Bracket {
    double out, member;
};

Bracket bracket_end(combine::RankedAbove& rough, double out, double member, const Level& level,
                    const BetweenSteps& between) {
    const double span = std::fabs(member - out);
    Bracket b{entry_from(rough, out, member, span / 8, level, between, 1e-3 * span / std::max(1.0, std::fabs(out)), true),
              member};
    // the sum's own rounding, over at most some millions of cells
    const double in_below = level.cl - rough_pruned - 1e-12;
    const double toward = member - b.out;
    for (double share = 1.0 / 1024; share < 1; share *= 2) {
        if (between) between();
        const double mu = b.out + share * toward;
        if (rough.least(mu, mu, in_below) < in_below) {
            b.member = mu;
            break;
        }
    }
    return b;
}

// The end within a bracket, from a space of every cell to 1e-12 over the
// bracket alone, less those above n0 nowhere on it; nothing where it lies
// outside (it cannot, but a sum's
// rounding is not worth a wrong end).
std::optional<double> end_within(const combine::Means& means, const Observed& observed, const Bracket& b,
                                 const Level& level, const BetweenSteps& between) {
    const double lo = std::min(b.out, b.member), hi = std::max(b.out, b.member);
    const auto space = combine::enumerate_counts_above(means, lo, hi, {observed.n0, observed.distance}, between);
    combine::RankedAbove above(space, means, observed.n0, observed.distance);
    if (b.out == 0 && above.member(0, level)) return 0.0;
    const double end = entry_from(above, b.out, observed.best, std::fabs(b.member - b.out) / 8, level, between);
    if (end < lo || end > hi) return std::nullopt;
    return end;
}

// Both ends, each from a space over its own bracket: far fewer cells than
// one space over the whole range, whose middle the search never visits.
// Nothing where the rough space is itself too large or an end falls
// outside its bracket; a bracket's space too large is refused at once.
std::optional<Interval> narrowed_interval(const combine::Means& means, const Observed& observed, double lower_start,
                                          double upper_start, const Level& level, const BetweenSteps& between) {
    std::optional<combine::CountSpace> space;
    try {
        space = combine::enumerate_counts(means, lower_start, upper_start, between, rough_pruned);
    } catch (const CountSpaceTooLarge&) {
        // the whole range's space refuses it too, saying why
        return std::nullopt;
    }
    combine::RankedAbove rough(*space, means, observed.n0, observed.distance);
    Interval interval{0, 0};
    // in at 0 even were every cell left out above n0: the lower end is 0
    const double in_below = level.cl - rough_pruned - 1e-12;
    const bool in_at_0 = lower_start == 0 && rough.least(0, 0, in_below) < in_below;
    if (observed.best > 0 && !in_at_0) {
        const auto end = end_within(means, observed, bracket_end(rough, lower_start, observed.best, level, between),
                                    level, between);
        if (!end) return std::nullopt;
        interval.lower = *end;
    }
    const auto end =
        end_within(means, observed, bracket_end(rough, upper_start, observed.best, level, between), level, between);
    if (!end) return std::nullopt;
    interval.upper = *end;
    return interval;
}

}  // namespace

Interval combined_interval(const std::vector<Channel>& channels, const Level& level, const BetweenSteps& between,
                           const CombinedSpread& spread) {
    check_channels(channels, spread);
    if (!(level.cl > 0 && level.cl < 1)) throw std::domain_error("cl outside (0, 1)");
    if (combined_uncertain(channels, spread)) return combine::uncertain_interval(channels, spread, level, between);
    const combine::Means means(channels);
    const Observed observed(channels, means);
    const Starts starts = surely_out(observed, means, level);
    const double upper_start = out_by_deviances_from(observed, means, starts.upper, level, between);
    const double lower_start =
        observed.best > 0 ? out_by_deviances_from(observed, means, starts.lower, level, between) : 0.0;
    if (const auto narrowed = narrowed_interval(means, observed, lower_start, upper_start, level, between))
        return *narrowed;
    const auto space = combine::enumerate_counts(means, lower_start, upper_start, between);
    combine::RankedAbove above(space, means, observed.n0, observed.distance);

    Interval interval{0, 0};
    if (observed.best > 0 && !(lower_start == 0 && above.member(0, level)))
        interval.lower = entry_from(above, lower_start, observed.best, level, between);
    interval.upper = entry_from(above, upper_start, observed.best, level, between);
    return interval;
}

}  // namespace fc
