#include "model/nuisance/end_profile.hpp"

#include "model/numeric/root.hpp"

#include <algorithm>
#include <cmath>

namespace fc {

namespace {

// A rise within the ends' own tolerance is none.
bool rises(double from, double to) { return to > from + 1e-9 * std::max(1.0, std::fabs(from)); }

}  // namespace

EndProfile::EndProfile(End end, const std::vector<double>& xs, double jump_width)
    : end_(std::move(end)), jump_width_(jump_width) {
    points_.push_back(at(xs.front()));
    for (std::size_t i = 1; i < xs.size(); ++i) add_gap(points_, at(xs[i]));
    while (halve_hidden_jumps()) {
    }
}

EndProfile::Point EndProfile::at(double x) const { return {x, end_(x), false}; }

// Appends `to` after the last point, having halved the gap down to the
// jump it holds, if its rise is one. A jump keeps its rise in one half,
// however small the gap; a continuous rise shares it between the halves,
// and is left at its midpoint, where roots are sought as in any other
// continuous gap.
void EndProfile::add_gap(std::vector<Point>& points, Point to) const {
    const Point from = points.back();
    const double rise = to.end - from.end;
    if (!rises(from.end, to.end)) {
        points.push_back(to);
        return;
    }
    if (to.x - from.x <= jump_width_) {
        to.after_jump = true;
        points.push_back(to);
        return;
    }
    const Point mid = at(from.x + 0.5 * (to.x - from.x));
    if (mid.end - from.end >= 0.75 * rise) {
        add_gap(points, mid);
        points.push_back(to);
    } else if (to.end - mid.end >= 0.75 * rise) {
        points.push_back(mid);
        add_gap(points, to);
    } else {
        points.push_back(mid);
        points.push_back(to);
    }
}

// A jump smaller than the fall over its gap hides in it, but not from the
// slope: the gap falls less steeply than its neighbours by the jump over
// the gap's width, however narrow it is halved to, where a smooth end's
// slopes draw together. Halves each such gap once; true when any was.
bool EndProfile::halve_hidden_jumps() {
    const auto slope = [&](std::size_t i) {
        return (points_[i + 1].end - points_[i].end) / (points_[i + 1].x - points_[i].x);
    };
    // the less steep of the neighbouring gaps' slopes, or -inf
    const auto neighbours = [&](std::size_t i) {
        double s = -INFINITY;
        if (i > 0 && !points_[i].after_jump) s = std::max(s, slope(i - 1));
        if (i + 2 < points_.size() && !points_[i + 2].after_jump) s = std::max(s, slope(i + 1));
        return s;
    };
    std::vector<Point> halved{points_.front()};
    bool any = false;
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const Point& b = points_[i + 1];
        const double width = b.x - points_[i].x;
        const double usual = neighbours(i);
        const bool hides = !b.after_jump && width > jump_width_ && std::isfinite(usual) &&
                           (slope(i) - usual) * width >
                               std::max(1e-6 * std::max(1.0, std::fabs(b.end)), 0.1 * std::fabs(usual) * width);
        if (hides) {
            add_gap(halved, at(points_[i].x + 0.5 * width));
            add_gap(halved, b);
            any = true;
        } else {
            halved.push_back(b);
        }
    }
    points_ = std::move(halved);
    return any;
}

std::vector<Stretch> EndProfile::reaching(double mu) const {
    std::vector<Stretch> found;
    const auto reaches = [&](const Point& p) { return p.end >= mu; };
    // where the end passes mu within the gap before b
    const auto passing = [&](const Point& a, const Point& b) {
        if (b.after_jump) return 0.5 * (a.x + b.x);
        const auto f = [&](double x) { return end_(x) - mu; };
        return find_root(f, a.x, b.x, a.end - mu, b.end - mu);
    };
    bool in = reaches(points_.front());
    double start = points_.front().x;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const Point &a = points_[i - 1], &b = points_[i];
        if (reaches(b) == in) continue;
        const double at = passing(a, b);
        if (in) found.push_back({start, at});
        else start = at;
        in = !in;
    }
    if (in) found.push_back({start, points_.back().x});
    return found;
}

std::vector<Stretch> without(const std::vector<Stretch>& a, const std::vector<Stretch>& b) {
    std::vector<Stretch> left;
    for (Stretch s : a) {
        for (const Stretch& cut : b) {
            if (cut.to <= s.from || cut.from >= s.to) continue;
            if (cut.from > s.from) left.push_back({s.from, cut.from});
            s.from = std::max(s.from, cut.to);
            if (s.from >= s.to) break;
        }
        if (s.from < s.to) left.push_back(s);
    }
    return left;
}

}  // namespace fc
