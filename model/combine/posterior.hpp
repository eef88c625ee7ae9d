#pragma once

// The flat-prior posterior over mu >= 0: a likelihood relative to its
// top, integrated piece by piece below and above the top until it is below
// 1e-20 of it, each piece no wider than the scale of the likelihood's fall
// there (widths may grow away from the top, where it falls faster). The
// upper limit is where the tail above holds alpha of the whole, read from
// the pieces above and one partial piece. Internal to the model.

#include "model/combine/combine.hpp"

#include <functional>
#include <vector>

namespace fc::combine {

// How the pieces are laid and integrated: each width `growth` times the
// last, and Gauss-Kronrod of 61 points or else 31, halved `depth` times at
// most, to `tolerance`.
struct PieceRule {
    double growth;
    bool fine;
    unsigned depth;
    double tolerance;
};

class Posterior {
public:
    Posterior(std::function<double(double)> relative_likelihood, double top, double width, const PieceRule& rule,
              const BetweenSteps& between);

    double whole() const { return above_[0]; }
    // The integral above mu.
    double above(double mu) const;
    // The mu above which alpha of the whole lies.
    double upper_limit(double alpha) const;

private:
    double integral(double a, double b) const;

    std::function<double(double)> likelihood_;
    PieceRule rule_;
    std::vector<double> edges_, above_;  // above_[k]: the integral from edges_[k] on
};

}  // namespace fc::combine
