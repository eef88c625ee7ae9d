#include "model/scan/fit.hpp"

#include "model/scan/vector_log.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fcscan {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The Newton steps stop when a step moves s by at most this much of s_max:
// convergence is quadratic, so the s returned is far closer than that.
constexpr double step_tolerance = 1e-12;
constexpr int max_steps = 200;

// dD/ds / 2 and d2D/ds2 / 2 at s.
struct Slope {
    double gradient = 0;
    double curvature = 0;
};

Slope slope_at(const double* f, const double* a, const double* n, std::size_t bins, double s) {
    Slope slope;
    for (std::size_t i = 0; i < bins; ++i) {
        const double mu = f[i] + s * a[i];
        // A bin without counts adds A_i whatever mu is (0 / 0 must not enter).
        const double ratio = n[i] > 0 ? n[i] / mu : 0.0;
        slope.gradient += a[i] - a[i] * ratio;
        slope.curvature += ratio / mu * a[i] * a[i];
    }
    return slope;
}

// A start near the minimum: the least-squares amplitude with weights
// 1 / max(n, 1), in [0, s_max].
double start_of(const double* f, const double* a, const double* n, std::size_t bins, double s_max) {
    double numerator = 0, denominator = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        const double weight = 1 / std::max(n[i], 1.0);
        numerator += a[i] * (n[i] - f[i]) * weight;
        denominator += a[i] * a[i] * weight;
    }
    const double s = numerator / denominator;
    return std::isfinite(s) ? std::clamp(s, 0.0, s_max) : 0.5 * s_max;
}

// The bracket [low, high] holds the minimum; an end is "tried" once the
// gradient was taken there, until then it is only the range's end.
struct Bracket {
    double low, high;
    bool low_tried = false, high_tried = false;
};

// Where the next step goes: Newton's point when it stays inside the
// bracket, else an untried end of the range it points to, else the middle.
double next_point(const Bracket& bracket, double s, const Slope& slope, double s_max) {
    const double newton = s - slope.gradient / slope.curvature;
    if (newton > bracket.low && newton < bracket.high) return newton;
    if (!(newton > bracket.low) && bracket.low == 0 && !bracket.low_tried) return 0;
    if (!(newton < bracket.high) && bracket.high == s_max && !bracket.high_tried) return s_max;
    return 0.5 * (bracket.low + bracket.high);
}

double best_amplitude(const double* f, const double* a, const double* n, std::size_t bins, double s_max) {
    Bracket bracket{0, s_max};
    double s = start_of(f, a, n, bins, s_max);
    const double tolerance = step_tolerance * s_max;
    for (int step = 0; step < max_steps; ++step) {
        const Slope slope = slope_at(f, a, n, bins, s);
        if (s == 0) bracket.low_tried = true;
        if (s == s_max) bracket.high_tried = true;
        if (slope.gradient > 0) {
            if (s == 0) return 0;
            bracket.high = s;
        } else if (slope.gradient < 0) {
            if (s == s_max) return s_max;
            bracket.low = s;
        } else {
            return s;
        }
        const double next = next_point(bracket, s, slope, s_max);
        if (std::fabs(next - s) <= tolerance || bracket.high - bracket.low <= tolerance) return next;
        s = next;
    }
    return s;
}

// ln x by vector_log, whose basic operations round alike on every
// platform (the C library's log may differ in the last place between
// systems); by the C library's beyond vector_log's domain, the normal
// positive doubles, which only a vanishing expectation leaves.
double portable_log(double x) {
    return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023 ? vector_log(x) : std::log(x);
}

bool has_amplitude(const double* a, std::size_t bins) {
    return std::any_of(a, a + bins, [](double x) { return x != 0; });
}

}  // namespace

double deviance_at(const ScanModel& model, std::size_t node, double s, const double* counts) {
    const double* f = model.f_row(node);
    const double* a = model.a_row(node);
    double sum = 0;
    for (std::size_t i = 0; i < model.bins; ++i) {
        const double mu = f[i] + s * a[i];
        const double n = counts[i];
        if (n > 0) {
            if (!(mu > 0)) return infinity;
            sum += mu - n + n * portable_log(n / mu);
        } else {
            sum += mu;
        }
    }
    return 2 * sum;
}

Fit fit_node(const ScanModel& model, std::size_t node, const double* counts) {
    const double* a = model.a_row(node);
    const double s = has_amplitude(a, model.bins)
                         ? best_amplitude(model.f_row(node), a, counts, model.bins, model.s_max)
                         : 0.0;
    return Fit{s, node, deviance_at(model, node, s, counts)};
}

Fit fit_all_nodes(const ScanModel& model, std::span<const double> counts) {
    Fit best{0, 0, infinity};
    for (std::size_t k = 0; k < model.nodes; ++k) {
        const Fit fit = fit_node(model, k, counts.data());
        if (fit.deviance < best.deviance) best = fit;
    }
    return best;
}

}  // namespace fcscan
