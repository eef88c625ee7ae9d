#include "model/combine/count_space.hpp"

#include "model/poisson/ratio.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>

namespace fc::combine {

namespace {

constexpr std::size_t widest_channel = 65535;

// The cells a walk may pass over where it keeps only those that can rank
// above n0 (a few in a hundred of them, for five channels): each costs a
// few sums, not its room and best mean, and these many take about a
// second. The cells kept stay within combined_largest_cells.
constexpr std::size_t largest_walked = 5 * combined_largest_cells;

// The counts of channel i that can matter: its tails below and above hold
// at most `tail` at every lambda from lo to hi.
struct CountRange {
    Count first, last;
};

CountRange channel_range(double lambda_lo, double lambda_hi, double tail) {
    // the largest first with P(N < first | lambda_lo) <= tail
    Count lo = 0, hi = static_cast<Count>(std::floor(lambda_lo)) + 1;  // lo holds, hi is past
    while (hi - lo > 1) {
        const Count mid = lo + (hi - lo) / 2;
        (poisson::count_at_most(mid - 1, lambda_lo) <= tail ? lo : hi) = mid;
    }
    const Count first = lo;
    // the smallest last with P(N > last | lambda_hi) <= tail
    Count out = static_cast<Count>(std::floor(lambda_hi)), step = 1;  // out fails
    while (poisson::count_at_least(out + step + 1, lambda_hi) > tail) {
        out += step;
        step *= 2;
    }
    Count in = out + step;
    while (in - out > 1) {
        const Count mid = out + (in - out) / 2;
        (poisson::count_at_least(mid + 1, lambda_hi) <= tail ? in : out) = mid;
    }
    return {first, in};
}

// Pieces of the mu range narrow enough that no channel's mean moves by
// much more than half its standard deviation across one.
int pieces_for(const Means& means, double mu_lo, double mu_hi) {
    double most = 1;
    for (std::size_t i = 0; i < means.size(); ++i) {
        const double move = means.w[i] * (mu_hi - mu_lo);
        const double sd = std::sqrt(means.lambda(i, 0.5 * (mu_lo + mu_hi)));
        most = std::max(most, move / (0.2 * sd + 0.2));
    }
    // at most 64: each cell marks the pieces it reaches in one 64-bit word
    return static_cast<int>(std::min(64.0, std::ceil(most)));
}

// ln max P(k | lambda) over lambda in [lo, hi]: at lambda = k where k
// lies between, else at the nearer end.
double log_most_probable(Count k, double lo, double hi, double log_saturated) {
    const double kd = static_cast<double>(k);
    return log_saturated - poisson::half_deviance(kd, std::clamp(kd, lo, hi));
}

std::string cells_text(double cells) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", cells);
    return text;
}

// The walk over the box, channel by channel, a branch cut where no piece
// lets it reach the threshold.
class Walk {
public:
    Walk(const Means& means, const std::vector<CountRange>& ranges, double mu_lo, double mu_hi,
         const ObservedCounts* observed)
        : means_(means), ranges_(ranges), k_(means.size()), pieces(pieces_for(means, mu_lo, mu_hi)), mu_lo_(mu_lo),
          mu_hi_(mu_hi) {
        if (observed) {
            never_above_tables(*observed);
            walk_limit_ = largest_walked;
        }
        const std::size_t channels = means.size();
        bound_.assign(channels, std::vector<std::vector<double>>(pieces));
        best_rest_.assign(channels + 1, std::vector<double>(pieces, 0.0));
        sum_rest_.assign(channels + 1, std::vector<double>(pieces, 1.0));
        for (std::size_t i = 0; i < channels; ++i) {
            for (int j = 0; j < pieces; ++j) {
                const double a = edge(j), b = edge(j + 1);
                auto& row = bound_[i][j];
                for (Count k = ranges[i].first; k <= ranges[i].last; ++k)
                    row.push_back(log_most_probable(k, means.lambda(i, a), means.lambda(i, b), log_saturated(k)));
            }
        }
        for (std::size_t i = channels; i-- > 0;) {
            for (int j = 0; j < pieces; ++j) {
                const auto& row = bound_[i][j];
                double sum = 0;
                for (double v : row) sum += std::exp(v);
                best_rest_[i][j] = best_rest_[i + 1][j] + *std::max_element(row.begin(), row.end());
                sum_rest_[i][j] = sum_rest_[i + 1][j] * sum;
            }
        }
    }

    // Keeps the cells that reach exp(log_threshold) on some piece; false
    // where they would pass the limit. left_out() bounds the rest.
    bool run(double log_threshold, CountSpace& space, const std::function<void()>& between) {
        threshold_ = log_threshold;
        walked_ = 0;
        space_ = &space;
        between_ = &between;
        left_out_.assign(pieces, 0.0);
        space.first.clear();
        for (const auto& r : ranges_) space.first.push_back(r.first);
        // a lower threshold keeps some times the last run's cells: room
        // reserved for them (and untouched where not needed) spares the
        // copies of vectors grown cell by cell
        const std::size_t expected = std::min(combined_largest_cells, 4 * space.reached.size());
        space.at.resize(means_.size());
        for (auto& at : space.at) {
            at.clear();
            at.reserve(expected);
        }
        space.distance.clear();
        space.most.clear();
        space.most.reserve(expected);
        space.in_piece.assign(pieces, {});
        space.reached.clear();
        space.reached.reserve(expected);
        space.edges.clear();
        for (int j = 0; j <= pieces; ++j) space.edges.push_back(edge(j));
        std::vector<double> partial(pieces, 0.0), partial_bound(trial_means_.size(), 0.0);
        return descend(0, partial, partial_bound);
    }

    double left_out() const { return *std::max_element(left_out_.begin(), left_out_.end()); }

    // The limit a run that returned false passed.
    std::size_t limit_passed() const { return passed_; }

private:
    double edge(int j) const { return j == pieces ? mu_hi_ : mu_lo_ + (mu_hi_ - mu_lo_) * j / pieces; }

    bool descend(std::size_t i, const std::vector<double>& partial, const std::vector<double>& partial_bound) {
        if (i == means_.size()) return keep(partial, partial_bound);
        if (i + 2 == means_.size() && *between_) (*between_)();
        std::vector<double> next(pieces), next_bound(partial_bound.size());
        const auto& range = ranges_[i];
        for (Count k = range.first; k <= range.last; ++k) {
            const std::size_t at = static_cast<std::size_t>(k - range.first);
            bool reach = false;
            for (int j = 0; j < pieces; ++j) {
                next[j] = partial[j] + bound_[i][j][at];
                reach = reach || next[j] + best_rest_[i + 1][j] >= threshold_;
            }
            if (!reach) {
                for (int j = 0; j < pieces; ++j) left_out_[j] += std::exp(next[j]) * sum_rest_[i + 1][j];
                continue;
            }
            k_[i] = k;
            for (std::size_t t = 0; t < next_bound.size(); ++t) next_bound[t] = partial_bound[t] + trial_[t][i][at];
            if (!descend(i + 1, next, next_bound)) return false;
        }
        return true;
    }

    bool keep(const std::vector<double>& log_bounds, const std::vector<double>& never_above) {
        if (walked_ >= walk_limit_) {
            passed_ = walk_limit_;
            return false;
        }
        ++walked_;
        std::uint64_t reached = 0;
        for (int j = 0; j < pieces; ++j) {
            if (log_bounds[j] >= threshold_)
                reached |= std::uint64_t{1} << j;
            else
                left_out_[j] += std::exp(log_bounds[j]);
        }
        for (const double bound : never_above)
            if (bound <= 0) return true;
        if (space_->reached.size() >= combined_largest_cells) {
            passed_ = combined_largest_cells;
            return false;
        }
        space_->most.push_back(*std::max_element(log_bounds.begin(), log_bounds.end()));
        space_->reached.push_back(reached);
        for (std::size_t i = 0; i < means_.size(); ++i)
            space_->at[i].push_back(static_cast<std::uint16_t>(k_[i] - ranges_[i].first));
        return true;
    }

    // Where only the cells that can rank above n0 on the range are
    // wanted, a test that spares the rest their best mean: a cell's
    // distance from its own best mean is at most its distance from any
    // trial mean, so with each term of ln R(n) - ln R(n0) at its larger
    // end of the range, a cell whose sum at some trial mean is at most 0
    // is above n0 nowhere on it. The sum is one per channel: per trial
    // mean and channel, each count's term, the first channel's less n0's
    // distance and a margin far above the sums' rounding.
    void never_above_tables(const ObservedCounts& observed) {
        const std::size_t channels = means_.size();
        constexpr int trials = 16;
        for (int t = 0; t < trials; ++t) trial_means_.push_back(3 * mu_hi_ * t / (trials - 1));
        trial_.assign(trial_means_.size(), std::vector<std::vector<double>>(channels));
        for (std::size_t i = 0; i < channels; ++i) {
            const double la = means_.lambda(i, mu_lo_), lb = means_.lambda(i, mu_hi_);
            const double n0 = static_cast<double>(observed.n0[i]);
            const double d0a = poisson::half_deviance(n0, la), d0b = poisson::half_deviance(n0, lb);
            for (Count k = ranges_[i].first; k <= ranges_[i].last; ++k) {
                const double kd = static_cast<double>(k);
                const double gain = k == observed.n0[i] ? 0.0
                                                        : std::max(d0a - poisson::half_deviance(kd, la),
                                                                   d0b - poisson::half_deviance(kd, lb));
                for (std::size_t t = 0; t < trial_means_.size(); ++t)
                    trial_[t][i].push_back(gain + poisson::half_deviance(kd, means_.lambda(i, trial_means_[t])) -
                                           (i == 0 ? observed.distance - 1e-9 : 0.0));
            }
        }
    }

    const Means& means_;
    const std::vector<CountRange>& ranges_;
    std::vector<Count> k_;
    int pieces;
    double mu_lo_, mu_hi_;
    std::vector<std::vector<std::vector<double>>> bound_;  // [channel][piece][k - first]
    std::vector<std::vector<double>> best_rest_;  // [channel][piece]: sum of the channels' largest bounds from it on
    std::vector<std::vector<double>> sum_rest_;   // [channel][piece]: product of their summed bounds
    std::vector<double> left_out_;
    double threshold_ = 0;
    std::size_t walked_ = 0;  // cells that reach the threshold, kept or not
    std::size_t walk_limit_ = combined_largest_cells, passed_ = 0;
    std::vector<double> trial_means_;
    std::vector<std::vector<std::vector<double>>> trial_;  // [trial mean][channel][k - first]
    CountSpace* space_ = nullptr;
    const std::function<void()>* between_ = nullptr;
};

// Each kept cell's distance from its best mean. The walk lists the cells
// with the last channel's count rising fastest, and a cell's best mean is
// no less than that of the cell before it where only that count has
// grown: Newton's steps start there, a few from the root.
void distances(CountSpace& space, const Means& means, const std::function<void()>& between) {
    const std::size_t channels = means.size(), last = channels - 1;
    std::vector<Count> counts(channels);
    const auto count = [&](std::size_t i) { return counts[i]; };
    const std::size_t cells = space.reached.size();
    space.distance.resize(cells);
    double previous = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        if (c % 65536 == 65535 && between) between();
        bool grown = c > 0 && space.at[last][c] > space.at[last][c - 1];
        for (std::size_t i = 0; i < last && grown; ++i) grown = space.at[i][c] == space.at[i][c - 1];
        for (std::size_t i = 0; i < channels; ++i) counts[i] = space.first[i] + space.at[i][c];
        previous = best_mean_from(count, means, grown ? previous : 0.0);
        space.distance[c] = distance(count, means, previous);
    }
}

// The sums over cells stop once they reach cl: the likelier cells first
// get them there sooner. Only roughly first: the cells are put in bins a
// quarter of a unit of ln P wide, each bin in the walk's order.
CountSpace most_probable_first(CountSpace space) {
    constexpr double per_unit = 4;
    constexpr std::size_t bins = 4096;
    const std::size_t cells = space.cells();
    double top = -std::numeric_limits<double>::infinity();
    for (const double m : space.most) top = std::max(top, m);
    std::vector<std::uint32_t> order(cells);  // first each cell's bin, then the cells in order
    std::vector<std::size_t> start(bins + 1, 0);
    for (std::size_t c = 0; c < cells; ++c) {
        const double below = (top - space.most[c]) * per_unit;
        order[c] = below < static_cast<double>(bins - 1) ? static_cast<std::uint32_t>(below) : bins - 1;
        ++start[order[c] + 1];
    }
    for (std::size_t b = 0; b < bins; ++b) start[b + 1] += start[b];
    {
        std::vector<std::uint32_t> cell(cells);
        for (std::size_t c = 0; c < cells; ++c) cell[start[order[c]]++] = static_cast<std::uint32_t>(c);
        order.swap(cell);
    }
    std::vector<std::uint16_t> counts(cells);
    for (auto& at : space.at) {
        for (std::size_t c = 0; c < cells; ++c) counts[c] = at[order[c]];
        at.swap(counts);
    }
    {
        std::vector<double> distance(cells);
        for (std::size_t c = 0; c < cells; ++c) distance[c] = space.distance[order[c]];
        space.distance.swap(distance);
    }
    std::vector<std::size_t> sizes(space.in_piece.size(), 0);
    for (const std::uint64_t r : space.reached)
        for (std::uint64_t left = r; left != 0; left &= left - 1) ++sizes[static_cast<std::size_t>(std::countr_zero(left))];
    for (std::size_t j = 0; j < sizes.size(); ++j) space.in_piece[j].reserve(sizes[j]);
    for (std::size_t c = 0; c < cells; ++c)
        for (std::uint64_t left = space.reached[order[c]]; left != 0; left &= left - 1)
            space.in_piece[static_cast<std::size_t>(std::countr_zero(left))].push_back(static_cast<std::uint32_t>(c));
    // the walk's records, in its order, are of no further use
    space.most = {};
    space.reached = {};
    return space;
}

[[noreturn]] void refuse(const std::string& why) {
    throw CountSpaceTooLarge("the count space is too large to enumerate: " + why);
}

}  // namespace

const std::vector<std::uint32_t>* CountSpace::cells_for(double mu_a, double mu_b) const {
    const auto piece = std::upper_bound(edges.begin(), edges.end(), mu_a) - edges.begin() - 1;
    if (piece < 0 || piece + 1 >= static_cast<std::ptrdiff_t>(edges.size())) return nullptr;
    if (mu_b > edges[piece + 1]) return nullptr;
    return &in_piece[piece];
}

namespace {

// Drops the cells above `observed` nowhere on [mu_lo, mu_hi], before they
// are put in order.
void keep_above(CountSpace& space, const Means& means, double mu_lo, double mu_hi, const ObservedCounts& observed) {
    const std::size_t channels = means.size();
    std::vector<std::vector<double>> most_gain(channels);
    for (std::size_t i = 0; i < channels; ++i) {
        const double la = means.lambda(i, mu_lo), lb = means.lambda(i, mu_hi);
        const Count n0 = observed.n0[i];
        const double d0a = poisson::half_deviance(static_cast<double>(n0), la);
        const double d0b = poisson::half_deviance(static_cast<double>(n0), lb);
        std::uint16_t width = 0;
        for (const std::uint16_t at : space.at[i]) width = std::max(width, at);
        for (std::size_t at = 0; at <= width; ++at) {
            const Count k = space.first[i] + static_cast<Count>(at);
            const double kd = static_cast<double>(k);
            most_gain[i].push_back(k == n0 ? 0.0
                                           : std::max(d0a - poisson::half_deviance(kd, la),
                                                      d0b - poisson::half_deviance(kd, lb)));
        }
    }
    // a margin far above the rounding of the sum, and ties counted in
    const double offset = -observed.distance + 1e-9;
    std::size_t kept = 0;
    for (std::size_t c = 0; c < space.cells(); ++c) {
        double g = space.distance[c] + offset;
        for (std::size_t i = 0; i < channels; ++i) g += most_gain[i][space.at[i][c]];
        if (!(g > 0)) continue;
        for (std::size_t i = 0; i < channels; ++i) space.at[i][kept] = space.at[i][c];
        space.distance[kept] = space.distance[c];
        space.most[kept] = space.most[c];
        space.reached[kept] = space.reached[c];
        ++kept;
    }
    for (auto& at : space.at) at.resize(kept);
    space.distance.resize(kept);
    space.most.resize(kept);
    space.reached.resize(kept);
}

CountSpace enumerate(const Means& means, double mu_lo, double mu_hi, const std::function<void()>& between,
                     double pruned, const ObservedCounts* observed) {
    const std::size_t channels = means.size();
    const double tail = 0.25 * pruned / static_cast<double>(channels);
    std::vector<CountRange> ranges;
    double box = 1;
    for (std::size_t i = 0; i < channels; ++i) {
        ranges.push_back(channel_range(means.lambda(i, mu_lo), means.lambda(i, mu_hi), tail));
        const double width = static_cast<double>(ranges.back().last - ranges.back().first + 1);
        if (width > widest_channel)
            refuse("channel " + std::to_string(i + 1) + " alone spans " + cells_text(width) + " counts (at most " +
                   std::to_string(widest_channel) + ")");
        box *= width;
    }
    // Of a box the cells within the ellipsoid the threshold cuts are kept,
    // about the share of the box a ball takes of its cube, pi^(K/2) /
    // (Gamma(K/2 + 1) 2^K): far past the limit, the walk is not begun.
    const double k = static_cast<double>(channels);
    const double ball_share = std::exp(0.5 * k * std::log(M_PI) - std::lgamma(0.5 * k + 1) - k * std::log(2.0));
    if (box * ball_share > 100.0 * static_cast<double>(combined_largest_cells))
        refuse("a box of " + cells_text(box) + " counts, of which some " + cells_text(box * ball_share) +
               " would have to be summed (at most " + cells_text(static_cast<double>(combined_largest_cells)) + ")");
    Walk walk(means, ranges, mu_lo, mu_hi, observed);
    CountSpace space;
    // the box's own tails take half of the bound; the cells cut inside it
    // the other half
    const double inside = 0.5 * pruned;
    // The bound left out falls about as the threshold, a little slower: a
    // first walk at a high threshold (few cells) tells where to cut, and
    // each walk after it aims at a fifth of the share. A threshold a little
    // low costs a few cells more; one too high, a whole walk again.
    for (double log_threshold = std::log(inside);;
         log_threshold -= std::max(std::log(2.0), std::log(walk.left_out() / inside) + std::log(5.0))) {
        if (!walk.run(log_threshold, space, between))
            refuse("more than " + cells_text(static_cast<double>(walk.limit_passed())) +
                   " cells of probability above " + cells_text(std::exp(log_threshold)) + " (of a box of " +
                   cells_text(box) + ") must be summed for ends to 1e-9");
        if (walk.left_out() <= inside) {
            distances(space, means, between);
            if (observed) keep_above(space, means, mu_lo, mu_hi, *observed);
            return most_probable_first(std::move(space));
        }
    }
}

}  // namespace

CountSpace enumerate_counts(const Means& means, double mu_lo, double mu_hi, const std::function<void()>& between,
                            double pruned) {
    return enumerate(means, mu_lo, mu_hi, between, pruned, nullptr);
}

CountSpace enumerate_counts_above(const Means& means, double mu_lo, double mu_hi, const ObservedCounts& observed,
                                  const std::function<void()>& between) {
    return enumerate(means, mu_lo, mu_hi, between, combined_pruned_probability, &observed);
}

}  // namespace fc::combine
