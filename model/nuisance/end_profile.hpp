#pragma once

// An interval's end as a function of an estimate x, read at enough
// points to say where it reaches a mean mu. The ends fall as an estimate
// grows, continuously but for jumps up: a raw upper end where an island
// is born above it, a lower end where its lowest stretch of mu vanishes.
// reaching(mu) would miss the stretch above a jump if a root were sought
// across it. So every gap over which the end rises, or falls less
// steeply than beside it (a jump smaller than the fall over its gap), is
// halved down to the jump, and roots are sought only within gaps whose
// end is continuous. Internal to the model.

#include <functional>
#include <vector>

namespace fc {

struct Stretch {
    double from, to;
};

class EndProfile {
public:
    using End = std::function<double(double)>;

    // Read at the points `xs` (sorted) and wherever the gaps between them
    // need it; a jump is located to within `jump_width`.
    EndProfile(End end, const std::vector<double>& xs, double jump_width);

    // Where end(x) >= mu, sorted and disjoint.
    std::vector<Stretch> reaching(double mu) const;

private:
    struct Point {
        double x, end;
        bool after_jump;  // the gap before it holds a jump
    };

    Point at(double x) const;
    void add_gap(std::vector<Point>& points, Point to) const;
    bool halve_hidden_jumps();

    End end_;
    double jump_width_;
    std::vector<Point> points_;
};

// The parts of `a` outside `b`, both sorted and disjoint.
std::vector<Stretch> without(const std::vector<Stretch>& a, const std::vector<Stretch>& b);

}  // namespace fc
