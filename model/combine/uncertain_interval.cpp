#include "model/combine/uncertain_limits.hpp"

#include "model/combine/count_space.hpp"
#include "model/combine/ranked_above.hpp"
#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

// The Feldman-Cousins interval with uncertainties. Each cell's best mean
// is known within a band from a set of mu (uncertain.hpp) and solved only
// where its rank against n0 depends on it, once. n0's membership at one
// mu is a sum over the cells: a cell is above n0 where ln R exceeds n0's
// by more than the ties' rounding.
//
// Each end is found as in the known case: from a mu where n0 is out,
// toward n0's own best mean (where it is in), stretches of mu over which
// n0 is proven out are passed whole, doubling while they pass, halving
// when not, until the first mu not passed is pinned to the root
// tolerance. Every stretch passed is proven out, so no island of
// membership is stepped over. The proofs stand on what every cell's
// P(n | s) is, whatever the pdfs of the yields, backgrounds and shared
// factor: an expectation over them of a product of Poisson terms of mean
// lambda_i = e_i s + b_i, e_i >= 0, b_i >= 0. Over a stretch [a, b], h its
// width:
//  - P(n | s) / s^N, N the cell's total count, never rises with s (each
//    Poisson term over s^n_i falls: lambda^n / s^n = (e + b / s)^n and
//    e^-lambda fall), so P(n | s) >= (a / b)^N P(n | b) and, for a > 0,
//    P(n0 | s) <= (b / a)^N0 P(n0 | a);
//  - |dP(n | s) / ds| <= W, W the mean total yield E[sum_i e_i], as
//    dP/ds = sum_i e_i [P(n_i - 1) - P(n_i)] (times the other channels'
//    terms) and each bracket lies in [-1, 1];
//  - the cells of any set A move together by |dP(A) / ds| <= 2 W (each
//    channel's sum over k of |P(k - 1) - P(k)| is at most 2), and
//    |d2P(A) / ds2| <= 2 W / s: P'' = P (u^2 - v) with
//    u = sum_i e_i (n_i / lambda_i - 1), v = sum_i e_i^2 n_i / lambda_i^2,
//    whose means over the counts are both sum_i e_i^2 / lambda_i, and
//    lambda_i >= e_i s.
// A cell is surely above n0 all over the stretch where the least of its
// ln R less n0's that these allow exceeds the ties' rounding; the
// probability of those cells bounded from below (each cell's least, the
// set's end values less W h, or the smaller less h^2 W / (4 a)) at or
// above cl proves n0 out all over it. At a point the bound is the
// membership itself. The bounds hold for the exact mixtures; the
// computed ones are held to them within a relative margin of 1e-12, about
// what the quadratures settle to (a larger one moves the ends by it over
// the slope of the probability above n0: 1e-9 moved them by 3e-9). The
// upper search starts at a point where n0 is out, not from a proof that
// no mu above it holds n0.

namespace fc::combine {

namespace {

// What the stretch proofs allow for the quadratures' rounding.
constexpr double proof_margin = 1e-12;

// The second-order ranking bound. With N a cell's total count,
// v(s) = ln P(n | s) - N ln s is convex in s > 0, whatever the pdfs: P is
// an expectation over the nuisances theta of p_theta(s), a product of
// Poisson terms of means lambda_i = e_i s + b_i, and
//   (ln P)'' = E'[(ln p)''] + Var'[(ln p)'] >= E'[(ln p)''] >= -N / s^2,
// E' and Var' under the weights p_theta / P, as
// (ln p)'' = -sum_i n_i e_i^2 / lambda_i^2 and e_i / lambda_i <= 1 / s.
// Over a stretch [a, b], with the values at a point o outside it, the
// line through o and the stretch's nearer end bounds v from below (a
// convex function lies above the extension of any of its chords outside
// it), as v(b) does (v never rises); n0's v lies below its chord over
// [a, b]; and (N - N0) ln s above its chord (N >= N0) or its tangent at b
// (N < N0). ln P(n) - ln P(n0) is then at least a convex piecewise linear
// function, least at a, b or its kink, within the square of the
// stretch's width of the truth, where the first-order bound falls short
// by a multiple of the width: near an end where a cell's rank crosses
// n0's slowly, a stretch proven out reaches nearly to it. The values'
// own rounding (proof_margin each) is carried through the extension.
class Convex {
public:
    Convex(double a, double b, double o)
        : a_(a), b_(b), o_(o), h_(b - a), ln_a_(std::log(a)), ln_b_(std::log(b)), ln_o_(std::log(o)),
          right_(o > b) {}

    // The least of ln P(n | s) - ln P(n0 | s) over [a, b] from ln P(n) at
    // a, b and o, N its total; ln P(n0) at a and b, N0 its.
    double least_gain(double la, double lb, double lo, double total, double p0a, double p0b, double n0_total) const {
        if (!(std::isfinite(la) && std::isfinite(lb) && std::isfinite(lo) && std::isfinite(p0a) && std::isfinite(p0b)) ||
            o_ == a_)
            return -std::numeric_limits<double>::infinity();
        const double va = la - total * ln_a_, vb = lb - total * ln_b_, vo = lo - total * ln_o_;
        const double v0a = p0a - n0_total * ln_a_, v0b = p0b - n0_total * ln_b_;
        const double e = right_ ? b_ : a_, ve = right_ ? vb : va;
        const double slope = (ve - vo) / (e - o_);
        const double d = total - n0_total;
        const auto bound = [&](double s) {
            const double v = std::max(vb, ve + (s - e) * slope);
            const double v0 = v0a + (s - a_) * (v0b - v0a) / h_;
            const double log_s = d >= 0 ? ln_a_ + (s - a_) * (ln_b_ - ln_a_) / h_ : ln_b_ + (s - b_) / b_;
            return v - v0 + d * log_s;
        };
        double least = std::min(bound(a_), bound(b_));
        if (slope != 0) {
            const double kink = e + (vb - ve) / slope;
            if (kink > a_ && kink < b_) least = std::min(least, bound(kink));
        }
        // each value's rounding, the line's two carried out over the stretch
        return least - proof_margin * (3 + 2 * h_ / std::fabs(e - o_));
    }

private:
    double a_, b_, o_, h_, ln_a_, ln_b_, ln_o_;
    bool right_;
};

class Membership {
public:
    Membership(const UncertainModel& model, UncertainSpace& space, const Level& level, const BetweenSteps& between)
        : model_(model), space_(space), level_(level), between_(between), yield_(model.mean_yield_bound()) {
        const auto& n0 = model.observed();
        observed_ = space.cells();
        for (std::size_t c = 0; c < space.cells() && observed_ == space.cells(); ++c) {
            if ((c & 0xfffff) == 0xfffff && between_) between_();
            bool same = true;
            for (std::size_t i = 0; i < model.size() && same; ++i) same = space.count(i, c) == n0[i];
            if (same) observed_ = c;
        }
        if (observed_ == space.cells()) throw std::logic_error("the observed counts are not among the cells");
        n0_top_ = exact_top(model_, space_, observed_);
        rough_value_.resize(space.cells());
        for (std::size_t c = 0; c < space.cells(); ++c) {
            if ((c & 0xfffff) == 0xfffff && between_) between_();
            rough_value_[c] = space.rough[c] > -700 ? std::exp(space.rough[c]) : 0.0;
        }
        totals_.resize(space.cells());
        for (std::size_t c = 0; c < space.cells(); ++c) {
            if ((c & 0xfffff) == 0xfffff && between_) between_();
            Count total = 0;
            for (std::size_t i = 0; i < model.size(); ++i) total += space.count(i, c);
            totals_[c] = static_cast<double>(total);
        }
    }

    // The cell's best-mean value, solved once: a search of its own, so the
    // caller's hook is called before it.
    double top(std::size_t c) {
        if (std::isnan(space_.exact[c]) && between_) between_();
        return exact_top(model_, space_, c);
    }

    // A cell whose rank against n0 hangs on where in its band its top lies
    // waits: its top is solved (a search of its own) only where the cells
    // decided leave the answer open.
    struct Waiting {
        std::size_t cell;
        double gain, least, at_a, at_b;
    };
    bool solved(std::size_t c) const { return !std::isnan(space_.exact[c]); }

    // A cell is not above n0 where ln P - rough <= t: where P falls below
    // e^rough e^t by more than the plain numbers' rounding, that is known
    // without a logarithm. (Where e^rough would lose its digits below the
    // smallest normal double, 0: never.)
    static double below_exp(double t) { return std::exp(t) * (1 - 1e-9); }

    bool operator()(double mu) {
        if (between_) between_();
        Point& p = point(mu);
        const double log_r0 = p.log_p(observed_) - n0_top_;
        const double threshold = log_r0 + tie_rounding;
        const double passed = below_exp(threshold);
        double above = 0, open = 0;
        waiting_.clear();
        for (std::size_t c = 0; c < space_.cells(); ++c) {
            if (c == observed_) continue;
            if ((c & 0xfff) == 0xfff && between_) between_();
            const double q = p.p(c);
            if (q < rough_value_[c] * passed) continue;
            const double lp = p.log_p(c);
            if (!(lp - space_.rough[c] > threshold)) continue;
            if (!(lp - space_.upper[c] > threshold)) {
                if (!solved(c)) {
                    waiting_.push_back({c, lp, 0, q, 0});
                    open += q;
                    continue;
                }
                if (!(lp - top(c) > threshold)) continue;
            }
            above += q;
            if (above >= level_.cl) return false;
        }
        // the waiting cells, likeliest first, until the answer is known
        for (const Waiting& w : waiting_) {
            // (decided only with room to spare for the sums' rounding)
            if (above + open * (1 + 1e-9) < level_.cl) return true;
            open -= w.at_a;
            if (!(w.gain - top(w.cell) > threshold)) continue;
            above += w.at_a;
            if (above >= level_.cl) return false;
        }
        return above < level_.cl;
    }

    // Whether n0 is proven out of the acceptance set of every mu in
    // [a, b], 0 <= a <= b. `outer`, a mu outside the stretch whose values
    // are still kept (NaN: none), sharpens the ranking bound.
    bool out_all_over(double a, double b, double outer = std::numeric_limits<double>::quiet_NaN()) {
        if (a == b) return !(*this)(a);
        if (between_) between_();
        Point& pa = point(a);
        Point& pb = point(b);
        Point* po = a > 0 && (outer < a || outer > b) ? kept(outer) : nullptr;
        const Convex convex(a, b, po ? outer : a);
        const double h = b - a;
        const double log_ratio = a > 0 ? std::log(b / a) : std::numeric_limits<double>::infinity();
        const double n0_total = totals_[observed_];
        const double p0a = pa.log_p(observed_), p0b = pb.log_p(observed_);
        // n0's most over the stretch, in ln
        double n0_most = std::log(0.5 * (std::exp(p0a) + std::exp(p0b)) + 0.5 * yield_ * h);
        if (a > 0) n0_most = std::min(n0_most, p0a + n0_total * log_ratio);
        const double threshold = tie_rounding + proof_margin - n0_top_;
        // a cell not above n0 at either end is not above all over
        const double below_a = p0a + threshold, below_b = p0b + threshold;
        const double passed_a = below_exp(below_a), passed_b = below_exp(below_b);
        const double enough = level_.cl * (1 + proof_margin);
        const double bend = a > 0 ? h * h * yield_ / (4 * a) : std::numeric_limits<double>::infinity();
        // (a / b)^N by N, as asked for
        shrinks_.clear();
        const auto shrink = [&](double total) {
            const auto k = static_cast<std::size_t>(total);
            while (shrinks_.size() <= k) shrinks_.push_back(std::exp(-static_cast<double>(shrinks_.size()) * log_ratio));
            return shrinks_[k];
        };
        double each_least = 0, sum_a = 0, sum_b = 0;
        double seen_a = pa.p(observed_), seen_b = pb.p(observed_);
        const auto bound_of = [&](double least, double at_a, double at_b) {
            return std::max({least, 0.5 * (at_a + at_b) - yield_ * h, std::min(at_a, at_b) - bend});
        };
        const auto bound = [&] { return bound_of(each_least, sum_a, sum_b); };
        // with the waiting cells as if all of them were above: the most
        // their tops can make of the bound (it grows with every cell)
        double open_least = 0, open_a = 0, open_b = 0;
        const auto most = [&] { return bound_of(each_least + open_least, sum_a + open_a, sum_b + open_b); };
        waiting_.clear();
        for (std::size_t c = 0; c < space_.cells(); ++c) {
            if (c == observed_) continue;
            if ((c & 0xff) == 0xff) {
                if ((c & 0xfff) == 0xfff && between_) between_();
                // the cells left, all of them, would not lift the bound to
                // cl: a stretch not passed, at no risk to what is proven.
                // What they hold is at most their bounds' sum, and at most
                // what the cells seen leave of 1 (less what was pruned).
                const double left = std::min(space_.rest[c], std::max(1 - seen_a, 1 - seen_b) + 1e-9);
                if (most() + left < enough) return false;
            }
            const double qa = pa.p(c), qb = pb.p(c);
            seen_a += qa;
            seen_b += qb;
            if (qa < rough_value_[c] * passed_a || qb < rough_value_[c] * passed_b) continue;
            const double la = pa.log_p(c), lb = pb.log_p(c);
            if (!(la - space_.rough[c] > below_a)) continue;
            if (!(lb - space_.rough[c] > below_b)) continue;
            const double total = totals_[c];
            // the cell's least over the stretch
            const double least = std::max(a > 0 ? qb * shrink(total) : 0.0, 0.5 * (qa + qb - yield_ * h));
            // the least of ln P(n) - ln P(n0) over the stretch: P(n) / P(n0)
            // over s^(N - N0) moves one way, so the ratio is least at either
            // end of the power; or the cell's least against n0's most
            double gain = a > 0 ? lb - p0a - std::max(total, n0_total) * log_ratio
                                : -std::numeric_limits<double>::infinity();
            if (po && !(gain - space_.upper[c] > threshold))
                gain = std::max(gain, convex.least_gain(la, lb, po->log_p(c), total, p0a, p0b, n0_total));
            if (!(gain - space_.upper[c] > threshold) && least > 0) gain = std::max(gain, std::log(least) - n0_most);
            if (!(gain - space_.rough[c] > threshold)) continue;
            if (!(gain - space_.upper[c] > threshold)) {
                if (!solved(c)) {
                    waiting_.push_back({c, gain, least, qa, qb});
                    open_least += least;
                    open_a += qa;
                    open_b += qb;
                    continue;
                }
                if (!(gain - top(c) > threshold)) continue;
            }
            each_least += least;
            sum_a += qa;
            sum_b += qb;
            if (bound() >= enough) return true;
        }
        for (const Waiting& w : waiting_) {
            if (bound() >= enough) return true;
            if (!(most() >= enough)) return false;
            open_least -= w.least;
            open_a -= w.at_a;
            open_b -= w.at_b;
            if (!(w.gain - top(w.cell) > threshold)) continue;
            each_least += w.least;
            sum_a += w.at_a;
            sum_b += w.at_b;
        }
        return bound() >= enough;
    }

private:
    // The tables at one mu and each cell's ln P there, filled when asked
    // (a value is current where its stamp is the point's).
    // P as a plain number and ln P are filled apart: most cells are
    // passed over on P alone.
    struct Point {
        // The values are written before they are read (a cell's stamps say
        // which are), so they are left uninitialised: for a million cells
        // each array is some 8 MB, whose zeroing cost more than a point's
        // tables. The hook is called between the arrays.
        Point(const UncertainModel& model, const UncertainSpace& space, const BetweenSteps& between)
            : tables(model, space), cells(space.cells()) {
            if (between) between();
            values = std::make_unique_for_overwrite<double[]>(cells);
            linear = std::make_unique_for_overwrite<double[]>(cells);
            if (between) between();
            log_stamps.assign(cells, 0);
            if (between) between();
            stamps.assign(cells, 0);
        }
        void at(double mu, const BetweenSteps& between) {
            tables.at(mu, between);
            // (a stamp wrapping round to 0 would pass for a current one)
            if (++stamp == 0) {
                std::fill(log_stamps.begin(), log_stamps.end(), 0);
                std::fill(stamps.begin(), stamps.end(), 0);
                stamp = 1;
            }
        }
        double log_p(std::size_t c) {
            if (log_stamps[c] != stamp) {
                values[c] = tables.log_probability(c);
                log_stamps[c] = stamp;
            }
            return values[c];
        }
        double p(std::size_t c) {
            if (stamps[c] != stamp) {
                linear[c] = tables.probability(c);
                stamps[c] = stamp;
            }
            return linear[c];
        }
        Tables tables;
        std::size_t cells;
        std::unique_ptr<double[]> values, linear;
        std::vector<std::uint32_t> log_stamps, stamps;
        std::uint32_t stamp = 0;
    };

    // The point at mu if it is still kept, else none (nothing computed);
    // kept as the latest, so that the stretches tried after a failed one,
    // each a new point, push out the failed points and not this.
    Point* kept(double mu) {
        for (std::size_t k = 0; k < points_.size(); ++k) {
            if (points_[k]->stamp == 0 || points_[k]->tables.mu() != mu) continue;
            std::rotate(points_.begin() + static_cast<std::ptrdiff_t>(k),
                        points_.begin() + static_cast<std::ptrdiff_t>(k) + 1, points_.end());
            return points_.back().get();
        }
        return nullptr;
    }

    // The last few points asked for are kept, the latest last: a stretch
    // shares its ends with the one before it and the membership tests
    // between (so the one asked for just before is never the one reused),
    // and the stretch before it lends its far end to the ranking bound.
    Point& point(double mu) {
        for (std::size_t k = 0; k < points_.size(); ++k) {
            if (points_[k]->stamp == 0 || points_[k]->tables.mu() != mu) continue;
            std::rotate(points_.begin() + static_cast<std::ptrdiff_t>(k),
                        points_.begin() + static_cast<std::ptrdiff_t>(k) + 1, points_.end());
            return *points_.back();
        }
        if (points_.size() < 4) {
            points_.push_back(std::make_unique<Point>(model_, space_, between_));
        } else {
            std::rotate(points_.begin(), points_.begin() + 1, points_.end());
        }
        points_.back()->at(mu, between_);
        return *points_.back();
    }

    const UncertainModel& model_;
    UncertainSpace& space_;
    Level level_;
    const BetweenSteps& between_;
    double yield_;
    std::vector<double> totals_;
    std::vector<double> shrinks_;
    std::vector<Waiting> waiting_;
    std::vector<double> rough_value_;  // e^rough, per cell
    std::vector<std::unique_ptr<Point>> points_;
    std::size_t observed_ = std::numeric_limits<std::size_t>::max();
    double n0_top_ = 0;
};

// From `out`, where n0 is not a member, toward `member`, where it is: the
// mu at which it first enters, every stretch passed on the way proven out.
double entry_from(Membership& membership, double out, double member, const BetweenSteps& between) {
    const bool rising = member > out;
    double at = out, step = std::fabs(member - out) / 8;
    // the far end of the last stretch passed, whose values sharpen the next
    double behind = std::numeric_limits<double>::quiet_NaN();
    // a step that has just failed is tried again at half before doubling:
    // near an end the stretch that passes changes slowly
    bool failed = false;
    for (;;) {
        if (between) between();
        const double next = rising ? std::min(member, at + step) : std::max(member, at - step);
        if (next != member && membership.out_all_over(std::min(at, next), std::max(at, next), behind)) {
            behind = at;
            at = next;
            if (!failed) step *= 2;
            failed = false;
            continue;
        }
        if (step <= root_tolerance * std::max(1.0, std::fabs(at))) return rising ? at + 0.5 * step : at - 0.5 * step;
        step *= 0.5;
        failed = true;
    }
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
    // (each an integral over the shared factor's nodes: the hook between)
    const auto log_p0 = [&](double mu) {
        if (between) between();
        return model.log_probability(n0_at, mu);
    };
    double hi = std::max(1.0, total_n) / total_w;
    while (log_p0(2 * hi) > log_p0(hi) && hi < 1e12) hi *= 2;
    const Top rough_top = top_between(log_p0, 0.0, 4 * hi);
    // the shared factor's nodes, settled on n0 and on its neighbourhood
    {
        std::vector<std::vector<Count>> vectors{n0};
        std::vector<Count> doubled = n0;
        for (auto& k : doubled) k = 2 * k + 2;
        vectors.push_back(doubled);
        model.settle_nodes(vectors, {rough_top.mu, 2 * rough_top.mu + 4 / total_w, 0.5 * rough_top.mu}, between);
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
        if (best > 0 && !member(0.0)) interval.lower = entry_from(member, 0.0, best, between);
        interval.upper = entry_from(member, upper_start, best, between);
        return interval;
    }
}

}  // namespace fc::combine
